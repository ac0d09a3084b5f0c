// The reader's life as a desktop program: start-up around the window, the
// single running copy, the ways out, and `--quit`.
#pragma once

#include <string>

namespace tav::qt {

// Opens the reader window (or hands over to a running copy) and runs until
// the reader ends; returns the exit status. `today`: the command line asked
// for today's lesson ("/today") over one chosen by hand. Without a display
// it says so and prints the lesson it would have opened instead.
// `refusedAlmanac`: why an --almanac file was refused (the built-in almanac
// is used instead), told in a message box once the window is shown.
int RunReader(int argc, char** argv, bool today, const std::string& refusedAlmanac = "");

// Asks the running copy to end with its settings saved. 0 when it did, 1
// when there is none (with a message on stderr).
int RunQuit(int argc, char** argv);

}  // namespace tav::qt
