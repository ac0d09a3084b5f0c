// The main window procedure: the reader's only entry point once it runs
// (its commands are in commands.h). The platform layer turns its events into these
// messages (messages.h); everything the window does in answer is here.
#pragma once

#include <cstdint>

#include "platform/constants.h"

namespace tav {

// Handles `message` for the main window and returns its result.
//   kWmCreate     stores the window, creates the MainView with the current
//                 lesson and sets the check marks
//   kWmDestroy    hands the view's surface back and saves the settings
//                 (which ends the message loop)
//   kWmSize       lParam: client width (low word) and height (high word)
//   kWmPaint      paints the MainView
//   kWmKeyDown    wParam: virtual-key code; result 0 when the key is known
//   kWmVScroll    wParam: request code (low word), thumb position (high word)
//   kWmLButtonDown lParam: x (low word) and y (high word) in the client area
//   kWmCommand    wParam: command ID (low word), run by HandleCommand
//   kWmHelp       the desktop's help key: the About box
//   kWmQuitReader destroys the window, which saves the settings
// Anything else goes to the host's DefWindowProc.
intptr_t MainWindowProc(WindowHandle window, uint32_t message, uintptr_t wParam, intptr_t lParam);

// Destroys the main window, which saves the settings and ends the loop: the
// Exit command, message 0x3FF and the shell's request to close.
void CloseMainWindow(WindowHandle window);

}  // namespace tav
