// Calendar dates written as YYYY-MM-DD, as the command line and the
// TAVRELON_TODAY environment variable give them.
#pragma once

#include <cstddef>
#include <cstdint>

namespace tav {

// Parses exactly "YYYY-MM-DD" of `length` characters: years 0001..9999 and a
// day that exists in its month of the proleptic Gregorian calendar. On
// success stores the fields and returns true; otherwise returns false and
// leaves them untouched.
bool ParseIsoDate(const char* text, size_t length, int32_t* year, int32_t* month, int32_t* day);

// The environment variable that fixes the reader's "today", for trying and
// testing the reader on another day without touching the system clock.
constexpr char kTodayVariable[] = "TAVRELON_TODAY";

// Reads TAVRELON_TODAY. Returns 0 when it is unset or empty, 1 (with the
// fields stored) when it holds a valid date, -1 when it holds anything else.
int32_t TodayOverride(int32_t* year, int32_t* month, int32_t* day);

}  // namespace tav
