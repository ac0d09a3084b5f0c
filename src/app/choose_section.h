// The Choose Section dialog: the almanac's outline, with the bookmarks page
// in front of it, in a dialog whose whole client area is one outline view
// beside the dialog's own vertical scroll bar. The current lesson is
// revealed when it opens; a tap on a lesson closes it with that lesson, a
// tap on a group opens or closes the group.
#pragma once

#include <cstdint>

#include "outline/outline_view.h"
#include "platform/constants.h"
#include "platform/dialog_host.h"
#include "platform/surface.h"
#include "view/display_font.h"

namespace tav {

// The dialog's template: resource 118, "Choose Section", 160 x 160 dialog
// units, an OK button and no controls.
extern const DialogTemplate kChooseSectionDialog;

// The state of the open dialog: made by RunChooseSection for one run and
// kept with the dialog (its DialogParam).
struct ChooseSectionState {
    uint16_t result;  // the lesson handed back; starts as the current lesson
    WindowHandle dialog;
    Surface* surface;    // the dialog's own, from GetDC, handed back at the end
    SurfaceRect client;  // the client area beside the scroll bar
    OutlineView* view;
    const FontSpec* font;  // borrowed
};

// Where the dialog stands over the window that owns it, `owner` and `dialog`
// being their rectangles on the screen (DialogHost::GetWindowRect). The
// outline filled the handheld's screen; over a desktop window it takes most
// of the window's height, so that a book's chapters show at once, and a
// readable width, centred on the window, and never less than its template.
SurfaceRect ChooseSectionPlace(const SurfaceRect& owner, const SurfaceRect& dialog);

// Runs the dialog over `owner` and returns 0 when it was cancelled, the
// current lesson when it was closed with OK, or the lesson tapped. Without a
// dialog host returns 0.
uint16_t RunChooseSection(WindowHandle owner, uint16_t currentLesson, const FontSpec& font);

// The state of the open Choose Section dialog `dialog`; nullptr when it is
// no open dialog.
ChooseSectionState* ChooseSectionOf(WindowHandle dialog);

// Builds the open dialog's view: the outline (LoadLesson) with the bookmarks
// page in front, laid out with the current lesson revealed, and the scroll
// bar set. Returns kOk, or kNoMemory when memory ran out anywhere on the
// way, the outline's loading and the page included (the dialog has no view).
int32_t LoadOutline(ChooseSectionState* s);

// Gives the dialog's scroll bar the range 0 .. last top line and the top
// line as its position.
void SyncOutlineScrollBar(const ChooseSectionState& s);

// The dialog procedure.
intptr_t ChooseSectionProc(WindowHandle dialog, uint32_t message, uintptr_t wParam,
                           intptr_t lParam);

}  // namespace tav
