// Choosing the almanac the program reads: the pack built into the
// executable, or a pack file named on the command line (--almanac FILE).
//
// The chosen pack is checked as a whole (PackResources) and installed as
// gPlatform.resources, where LoadLesson finds it. The installed pack and a
// file's bytes live until ReleaseAlmanac or the end of the program.
#pragma once

#include <string>

#include "platform/embedded_almanac.h"

namespace tav {

// Installs the pack file at `path`, or `embedded` when path is nullptr.
// Returns 0, or 1 when the file cannot be read or is not a sound pack;
// *message then holds one sentence naming the file and the problem, and
// the resources installed before stay as they were.
int InstallAlmanac(const char* path, EmbeddedBytes embedded, std::string* message);

// Uninstalls the almanac (if it is gPlatform.resources) and frees a file's bytes.
void ReleaseAlmanac();

// The command-line edge: removes "--almanac FILE" from argv (adjusting
// *argc) and installs that file, or `embedded` without the option. Returns
// 0, or the exit status after a message on stderr: 1 for a file that is
// refused, 2 for --almanac without FILE or given twice.
// With `refused` given, a file that is refused is reported on stderr and in
// *refused, and the built-in almanac is installed instead (result 0).
int TakeAlmanacOption(int* argc, char** argv, EmbeddedBytes embedded,
                      std::string* refused = nullptr);

}  // namespace tav
