// `tavrelon --search PATTERN`: every match of a pattern in the almanac, on
// stdout, without a display:
//
//   LESSON <tab> OFFSET <tab> LENGTH <tab> TEXT
//
// the lesson (1 to 163, in order), the document offset of the match's first
// byte, its length in bytes and the matched text in reading order (UTF-8).
// Within a lesson the matches come in the order repeated Search Again visits
// them: from offset 0, then each time from the byte before the last match
// (from the next record when the match began at its record's first text
// byte).
//
// PATTERN is given in reading order (UTF-8, '?' and '*' as wildcards); when
// it holds a Hebrew letter it is turned around first (brackets mirrored) into
// the display order in which Hebrew is stored and the on-screen keyboard
// builds it, then made a pattern with letter base 1488.
#pragma once

#include <cstdio>

namespace tav {

// Exit statuses of the mode.
constexpr int kSearchCliFound = 0;
constexpr int kSearchCliNotFound = 1;  // also: output could not be written, no memory
constexpr int kSearchCliUsage = 2;

// The whole mode: `args` are the `count` arguments after "--search". Lines
// go to `out`; "Not Found!", a usage message or a lesson that cannot be
// loaded to `err`. Reads the almanac through gPlatform.resources.
int RunSearch(int count, const char* const* args, std::FILE* out, std::FILE* err);

}  // namespace tav
