// The reader's life as a desktop program: start-up around the window, the
// single running copy, the ways out, and `--quit`.
#pragma once

#include <QSize>
#include <memory>
#include <string>

namespace tav::qt {

class ReaderWindow;

// Opens the reader window (or hands over to a running copy) and runs until
// the reader ends; returns the exit status. `today`: the command line asked
// for today's lesson ("/today") over one chosen by hand. Without a display
// it says so and prints the lesson it would have opened instead.
// `refusedAlmanac`: why an --almanac file was refused (the built-in almanac
// is used instead), told in a message box once the window is shown.
int RunReader(int argc, char** argv, bool today, const std::string& refusedAlmanac = "");

// The reader's start, in two steps because the window answers other
// launches (and signals) from the moment it exists, before it is created.
// Both need the platform installed in gPlatform (registry, shell, dialogs,
// clipboard, pictures); RunReader and the tests start the reader with them.
//
// The program's start-up with `commandLine` (the switches, the settings and
// the lesson, laid out as a desktop window shows a page), then the window,
// made gPlatform.window (whoever installed the platform clears it). nullptr
// when the reader ends before it has a window: memory ran out while the
// settings were read, and the message has been shown.
std::unique_ptr<ReaderWindow> MakeReaderWindow(const char16_t* commandLine);
// Shows the window where it was at the end of the last run (else at
// `size`), full screen with the FullScreen switch, and creates it: the
// program's view with its lesson.
void ShowReaderWindow(ReaderWindow* window, QSize size);

// Asks the running copy to end with its settings saved. 0 when it did, 1
// when there is none (with a message on stderr).
int RunQuit(int argc, char** argv);

}  // namespace tav::qt
