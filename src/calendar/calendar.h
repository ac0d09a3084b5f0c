// Calendar arithmetic: the proleptic Gregorian calendar and the fixed
// arithmetic Hebrew calendar, both through an absolute day number.
//
// Absolute day 1 is Monday, 1 January of Gregorian year 1; day n mod 7 is the
// weekday with 0 for Sunday. Everything is signed 32-bit integer arithmetic
// with quotients truncated toward zero; for day numbers and years of 1 and
// above (all the program meets) that is floor division. Results for day
// numbers or years below 1 are not meaningful.
//
// Cost: HebrewFromAbsolute recomputes HebrewElapsedDays a few dozen times
// (a handful of month-search steps, each a few year computations); nothing is
// cached. Well under a microsecond per date.
#pragma once

#include <cstdint>

namespace tav {

// A Gregorian or Hebrew date. Hebrew months are numbered 1 = Nisan .. 6 = Elul,
// 7 = Tishri (the year begins on 1 Tishri) .. 12 = Adar (Adar I in a leap
// year), 13 = Adar II (leap years only).
struct DateRecord {
    int32_t month;
    int32_t day;
    int32_t year;
};

constexpr int32_t kNisan = 1;
constexpr int32_t kElul = 6;
constexpr int32_t kTishri = 7;
constexpr int32_t kHeshvan = 8;
constexpr int32_t kKislev = 9;
constexpr int32_t kAdar = 12;
constexpr int32_t kAdarII = 13;

// Fills *out (required) with the local date of the platform's clock, through
// gPlatform.shell (the C runtime's local time when there is no shell).
void TodayGregorian(DateRecord* out);

bool GregorianLeapYear(int32_t year);

// Gregorian day of the year, 1..366.
int32_t DayOfYear(int32_t month, int32_t day, int32_t year);

int32_t AbsoluteFromGregorian(int32_t month, int32_t day, int32_t year);
DateRecord GregorianFromAbsolute(int32_t n);

// True when Hebrew year `y` has 13 months: (7y + 1) mod 19 < 7.
bool HebrewLeapYear(int32_t y);

// Days from the Sunday before the Hebrew epoch to 1 Tishri of year `y`;
// 1 Tishri of y is absolute day HebrewElapsedDays(y) + 1 - 1373429.
int32_t HebrewElapsedDays(int32_t y);

// 353, 354, 355, 383, 384 or 385.
int32_t HebrewYearLength(int32_t y);
bool LongHeshvan(int32_t y);
bool ShortKislev(int32_t y);

// 29 or 30.
int32_t HebrewMonthLength(int32_t month, int32_t y);

int32_t AbsoluteFromHebrew(int32_t month, int32_t day, int32_t y);
DateRecord HebrewFromAbsolute(int32_t n);

}  // namespace tav
