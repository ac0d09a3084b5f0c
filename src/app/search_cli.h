// `tavrelon --search PATTERN`: every match of a pattern in the almanac, on
// stdout, without a display:
//
//   LESSON <tab> OFFSET <tab> LENGTH <tab> TEXT
//
// the lesson (1 to 163, in order), the document offset of the match's first
// byte, its length in bytes and the matched text in reading order (UTF-8).
// Within a lesson the matches come in reading order (search/match_list.h),
// the order in which repeated Search Again visits them.
//
// PATTERN is given in reading order (UTF-8, '?' and '*' as wildcards), as
// the search dialog takes it: a pattern of Hebrew letters is found only in
// Hebrew text, one of Latin letters only outside it and regardless of case,
// one without letters in both, one of both scripts nowhere.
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
