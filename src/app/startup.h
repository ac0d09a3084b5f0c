// Start-up of the reader, the parts that do not need a window system: the
// switches, the command line, the settings and the choice of the lesson.
// The platform layer runs them in this order around its own steps (the
// single running copy, creating the window, the message loop):
//   BeginStartup -> [hand over to a running copy and end] -> LoadSession
//   -> [create and show the main window] -> AskForFontAtFirstStart
//   -> [run the loop] -> the window's destruction saves the settings.
// A launch while the reader runs is answered by AnswerSecondLaunch.
#pragma once

#include <cstdint>
#include <string>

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

// Tells, in a message box each over the main window, what went wrong before
// the window could say so (it went to stderr already, and a reader started
// from the desktop's menu has no terminal): the settings file's problem
// (FileRegistry::OpenProblem), an almanac file refused (TakeAlmanacOption).
// An empty text is nothing to tell. Nothing once the reader is ending.
void TellStartupProblems(WindowHandle mainWindow, const std::string& settingsProblem,
                         const std::string& refusedAlmanac);

// What the running copy does when the reader is launched again.
enum class SecondLaunch {
    kToday,   // its main window is in front: the Today command, as if chosen
    kLeave,   // one of its dialogs is in front: nothing changes under the user
    kRaise,   // none of its windows is: the main window comes to the front,
              // its lesson unchanged
    kEnding,  // it is ending: there is nothing to take over
};

// The answer to a launch while the reader runs: `ending` when its window is
// gone or its end was asked for; `activeWindow` is the reader's own window
// that has the focus (the main window, one of its dialogs), or 0 when
// another program's has.
SecondLaunch AnswerSecondLaunch(bool ending, WindowHandle mainWindow, WindowHandle activeWindow);

}  // namespace tav
