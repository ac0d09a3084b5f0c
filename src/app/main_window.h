// The main window procedure and its command handler: the reader's only entry
// points once it runs. The platform layer turns its events into these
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
//   kWmCommand    wParam: command ID (low word)
//   kWmHelp       the desktop's help key: the About box
//   kWmQuitReader destroys the window, which saves the settings
// Anything else goes to the host's DefWindowProc.
intptr_t MainWindowProc(WindowHandle window, uint32_t message, uintptr_t wParam, intptr_t lParam);

// Runs command `id`; false when the reader has no such command (the caller
// passes it on to the platform).
bool HandleCommand(WindowHandle window, uint16_t id);

// Whether command `id` does something in this build: the platform layer
// shows the other menu items and buttons disabled.
bool IsCommandAvailable(uint16_t id);

}  // namespace tav
