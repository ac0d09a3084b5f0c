// The search dialog (template 115): the pattern in an edit box drawn in the
// reader's own face and height, over the on-screen Hebrew keyboard
// (search/search_keyboard.h). OK turns the text into the search pattern and
// runs Search Again; when nothing is found the dialog stays open with its
// text selected for retyping. Cancel leaves the pattern as it was.
#pragma once

#include <cstdint>

#include "platform/constants.h"
#include "platform/dialog_host.h"

namespace tav {

extern const DialogTemplate kSearchDialog;

// The dialog procedure (messages.h): kWmInitDialog, kWmCommand (OK,
// Cancel), kWmLButtonDown (a tap on the keyboard), kWmDestroy.
intptr_t SearchDialogProc(WindowHandle dialog, uint32_t message, uintptr_t wParam, intptr_t lParam);

// Runs the dialog modally over `owner` (the main window); nothing without a
// dialog host.
void RunSearchDialog(WindowHandle owner);

}  // namespace tav
