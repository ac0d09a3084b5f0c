// The About box: the program's name and version, the maker's notice, the
// About picture and a link-styled button that opens the maker's home page
// in the browser. Opened by the About command and by the desktop's help
// key, modally over the main window.
//
// The link button is drawn by the program: blue, underlined, extra-bold
// text on white, in a font made when the box opens (sized to its text) and
// deleted when it closes.
#pragma once

#include <cstdint>

#include "platform/constants.h"
#include "platform/dialog_host.h"
#include "platform/surface.h"

namespace tav {

constexpr uint16_t kAboutDialogId = 103;
constexpr int32_t kLinkButtonId = 1025;
constexpr uint16_t kAboutPictureId = 113;  // 53 x 67 pixels, black on white

// The dialog's template: its controls and their texts.
extern const DialogTemplate kAboutDialog;

// The maker's home page, as configured at build time (TAVRELON_HOME_PAGE),
// which the link button opens; the button shows it without its scheme.
extern const char16_t kHomePage[];

// What the open About box holds: the link font and the surface it was made
// on (the dialog's own), from the box's opening to its closing. Made by
// ShowAboutBox for one run and kept with the dialog (its DialogParam);
// cleared when it closes.
struct AboutBoxState {
    Surface* surface;
    SurfaceObject linkFont;  // 0: none (the button keeps the dialog's font)
};

// The state of the open About box `dialog`; nullptr when it is no open
// dialog.
AboutBoxState* AboutBoxOf(WindowHandle dialog);

// Runs the About box modally over `owner`; returns the dialog's result
// (kIdOk or kIdCancel), or kIdCancel when no dialog can be shown.
intptr_t ShowAboutBox(WindowHandle owner);

// The About box's dialog procedure.
intptr_t AboutDialogProc(WindowHandle dialog, uint32_t message, uintptr_t wParam, intptr_t lParam);

// Makes the link font on `surface` from the font the link button reports
// (underlined, weight 800; "Tahoma" when it names no face; a 10-point
// character height when its height is 0), gives it to the button and sizes
// the button to its text plus the control edges, keeping its position.
// Returns the font, which the caller deletes once the button is gone; 0
// when no font could be made (the button then stays as it was).
SurfaceObject SizeLinkButton(WindowHandle dialog, Surface* surface);

// Draws the link button's text as the owner-drawn item `item` asks: blue on
// a white rectangle filling the item, from half an edge in from the left.
void DrawLinkButton(WindowHandle dialog, const DrawItem& item);

}  // namespace tav
