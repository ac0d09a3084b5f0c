// The pack commands of the almanac tool: build, check, list and dump.
// Each returns the tool's exit status: 0 done, 1 refused or problems found.
#pragma once

#include <cstdint>
#include <string>

namespace tav::tools {

// Compiles every lesson-NNN.txt (NNN = 1..163) and outline.txt in `sourceDir`
// into the pack `packPath`. Any error in any source is printed to stderr as
// FILE:LINE:COLUMN: message, and then nothing is written.
int BuildCommand(const std::string& sourceDir, const std::string& packPath);

// Checks that lessons 1..163 and the outline are present, decode, and walk
// cleanly to their end; one line on stdout per problem.
int CheckCommand(const std::string& packPath);

// One line per resource: ID, compressed size, decompressed size and, for a
// lesson, its title in reading order (UTF-8).
int ListCommand(const std::string& packPath);

// A pack of the generated sample documents as lessons 1..3 (see
// common/sample_document.h), for trying the reader and --render on
// documents that exercise every layout rule.
int SamplesCommand(const std::string& packPath);

// The decompressed bytes of resource `id` on stdout.
int DumpCommand(const std::string& packPath, const std::string& id);

}  // namespace tav::tools
