// `tavrelon --lesson-for FROM[..TO]`: the DailyTable's lesson for each
// Gregorian date of a range, one line per day:
//
//   2000-01-01 5760-10-23 66
//
// the ISO date, the Hebrew date as YEAR-MONTH-DAY (months 1 = Nisan ..
// 7 = Tishri .. 13 = Adar II, no leading zeros) and the lesson. Needs no
// display and touches no settings.
//
// Cost: about 0.3 microseconds per day; the output is gathered in a 1 MiB
// buffer and written in a few large writes.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>

namespace tav {

// Exit statuses of the mode.
constexpr int kLessonForOk = 0;
constexpr int kLessonForWriteFailed = 1;  // output could not be written, or no memory
constexpr int kLessonForUsage = 2;

// Parses exactly "YYYY-MM-DD" of `length` characters (years 0001..9999, a
// day that exists in its month). On success stores its absolute day number in
// *absolute and returns true; otherwise returns false and leaves it untouched.
bool ParseIsoDate(const char* text, size_t length, int32_t* absolute);

// Parses "FROM" or "FROM..TO" into absolute day numbers (both included).
// On a malformed date or a range that runs backwards returns false and puts a
// one-line reason (without newline) into *reason.
bool ParseLessonForRange(const char* arg, int32_t* from, int32_t* to, std::string* reason);

// Writes the line of absolute day `n` (years 1..9999), newline included, to
// `out`, which has room for at least kLessonLineMax bytes; returns its length.
constexpr size_t kLessonLineMax = 32;
size_t FormatLessonLine(int32_t n, char* out);

// The whole mode: `args` are the `count` arguments after "--lesson-for".
// Lines go to `out`, a usage or write error to `err`. Returns an exit status.
int RunLessonFor(int count, const char* const* args, std::FILE* out, std::FILE* err);

}  // namespace tav
