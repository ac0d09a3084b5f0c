// Start-up of the reader, the parts that do not need a window system: the
// switches, the command line, the settings and the choice of the lesson.
// The platform layer runs them in this order around its own steps (the
// single running copy, creating the window, the message loop):
//   BeginStartup -> [hand over to a running copy and end] -> LoadSession
//   -> [create and show the main window] -> AskForFontAtFirstStart
//   -> [run the loop] -> the window's destruction saves the settings.
#pragma once

#include <cstdint>

#include "state/app_state.h"

namespace tav {

// Whether `commandLine` (the arguments joined by single spaces; may be
// nullptr) is "/today" in any case, as a whole.
bool IsTodayCommandLine(const char16_t* commandLine);

// Clears gApp, reads the switches, sets MenuBarMode and SurroundingGutter
// from them and TodayRequested from the command line.
void BeginStartup(const char16_t* commandLine);

// Restores the settings and chooses the lesson: today's, unless one chosen
// by hand stands and today was not asked for.
void LoadSession();

// Right after the main window `mainWindow` is shown: when no face has been
// chosen yet (the first start, or no "FontName" stored), asks for one with
// the font dialog over the window, then lays the MainView out in the
// FontSpec whatever the answer. Nothing once the reader is ending.
void AskForFontAtFirstStart(WindowHandle mainWindow);

}  // namespace tav
