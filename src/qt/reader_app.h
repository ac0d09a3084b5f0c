// The reader's life as a desktop program: start-up around the window, the
// single running copy, the ways out, and `--quit`.
#pragma once

namespace tav::qt {

// Opens the reader window (or hands over to a running copy) and runs until
// the reader ends; returns the exit status. `args` are the arguments after
// the program name, which together form the command line ("/today").
// Without a display it says so and prints today's lesson instead.
int RunReader(int argc, char** argv, int argsCount, char** args);

// Asks the running copy to end with its settings saved. 0 when it did, 1
// when there is none (with a message on stderr).
int RunQuit(int argc, char** argv);

}  // namespace tav::qt
