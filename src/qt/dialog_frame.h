// How the reader's dialogs and message boxes stand on the desktop: a frame
// with a title and a close button only, the colours of the page they open
// over, and a place centred over the window that owns them.
#pragma once

#include <QPalette>
#include <QWidget>

namespace tav::qt {

// Asks the window manager for a title and a close button only: a dialog is
// answered or closed, never minimised or maximised.
void UseDialogFrame(QWidget* window);

// Whether the reader window that `owner` belongs to (through its owners)
// reads light on dark; false without one.
bool ReadsAtNight(const QWidget* owner);

// The palette of a dialog over a page read at night: the page's own dark
// colours for fields and lists, light text, a dark frame.
QPalette NightPalette();

// Gives `window` the night palette when its owner reads at night on a
// light desktop; on a dark desktop, or by day, it keeps the desktop's.
void FollowReadingColours(QWidget* window, const QWidget* owner);

// Keeps `dialog` centred over its owner's window while the window manager
// is still placing that window, the first second after this call: Qt
// centres a dialog over where it believes its owner is, which at the first
// start is not yet where the window manager puts it. Nothing for no owner.
void CentreWhileOwnerIsPlaced(QWidget* dialog, QWidget* owner);

}  // namespace tav::qt
