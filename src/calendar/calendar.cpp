#include "calendar/calendar.h"

#include "platform/platform.h"

namespace tav {
namespace {

constexpr int32_t kGregorianMonthLengths[2][13] = {
    {0, 31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31},
    {0, 31, 29, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31},
};

// For each Gregorian month, the Hebrew month at which the month search of
// HebrewFromAbsolute starts: never later in the Hebrew year than the month
// that holds any day of that Gregorian month, and at most a few steps before it.
constexpr int32_t kMonthSearchStart[13] = {0, 9, 10, 11, 12, 1, 2, 3, 4, 7, 7, 7, 8};

constexpr int32_t kPartsPerHour = 1080;
constexpr int32_t kLunationParts = 793;  // beyond 29 days and 12 hours
constexpr int32_t kMonthsPerCycle = 235;
constexpr int32_t kFirstNewMoonHours = 5;
constexpr int32_t kFirstNewMoonParts = 204;
constexpr int32_t kNewMoonTooLate = 19440;          // 18 hours
constexpr int32_t kTuesdayCommonTooLate = 9924;     // 9 hours 204 parts
constexpr int32_t kMondayAfterLeapTooLate = 16789;  // 15 hours 589 parts
constexpr int32_t kHebrewEpochOffset = 1373429;

}  // namespace

void TodayGregorian(DateRecord* out) {
    int32_t year = 0, month = 0, day = 0;
    if (gPlatform.shell != nullptr)
        gPlatform.shell->LocalDate(&year, &month, &day);
    else
        SystemLocalDate(&year, &month, &day);
    out->month = month;
    out->day = day;
    out->year = year;
}

bool GregorianLeapYear(int32_t year) {
    return year % 4 == 0 && (year % 100 != 0 || year % 400 == 0);
}

int32_t DayOfYear(int32_t month, int32_t day, int32_t year) {
    int32_t r = day + 31 * (month - 1);
    if (month <= 2)
        return r;
    r -= (4 * month + 23) / 10;
    if (GregorianLeapYear(year))
        ++r;
    return r;
}

int32_t AbsoluteFromGregorian(int32_t month, int32_t day, int32_t year) {
    const int32_t y = year - 1;
    return DayOfYear(month, day, year) + 365 * y + y / 4 - y / 100 + y / 400;
}

DateRecord GregorianFromAbsolute(int32_t n) {
    const int32_t d0 = n - 1;
    const int32_t k400 = d0 / 146097;
    const int32_t d1 = d0 % 146097;
    const int32_t k100 = d1 / 36524;
    const int32_t d2 = d1 % 36524;
    const int32_t k4 = d2 / 1461;
    const int32_t d3 = d2 % 1461;
    const int32_t k1 = d3 / 365;
    int32_t day = d3 % 365 + 1;
    int32_t year = 400 * k400 + 100 * k100 + 4 * k4 + k1;
    // The fourth century of a 400-year cycle or the fourth year of a 4-year
    // cycle has run out one day early: this is the leap day at the end.
    if (k100 == 4 || k1 == 4)
        return DateRecord{12, 31, year};
    ++year;
    const int leap = GregorianLeapYear(year) ? 1 : 0;
    int32_t month = 1;
    while (kGregorianMonthLengths[leap][month] < day) {
        day -= kGregorianMonthLengths[leap][month];
        ++month;
    }
    return DateRecord{month, day, year};
}

bool HebrewLeapYear(int32_t y) {
    return (7 * y + 1) % 19 < 7;
}

int32_t HebrewElapsedDays(int32_t y) {
    const int32_t c = (y - 1) % 19;
    const int32_t monthsElapsed = kMonthsPerCycle * ((y - 1) / 19) + 12 * c + (7 * c + 1) / 19;
    const int32_t partsElapsed =
        kFirstNewMoonParts + kLunationParts * (monthsElapsed % kPartsPerHour);
    const int32_t hoursElapsed = kFirstNewMoonHours + 12 * monthsElapsed +
                                 kLunationParts * (monthsElapsed / kPartsPerHour) +
                                 partsElapsed / kPartsPerHour;
    int32_t day = 1 + 29 * monthsElapsed + hoursElapsed / 24;
    const int32_t parts = kPartsPerHour * (hoursElapsed % 24) + partsElapsed % kPartsPerHour;
    const bool previousYearLeap = (7 * y - 6) % 19 < 7;
    if (parts >= kNewMoonTooLate ||
        (day % 7 == 2 && parts >= kTuesdayCommonTooLate && !HebrewLeapYear(y)) ||
        (day % 7 == 1 && parts >= kMondayAfterLeapTooLate && previousYearLeap))
        ++day;
    // 1 Tishri never falls on a Sunday, Wednesday or Friday.
    const int32_t weekday = day % 7;
    if (weekday == 0 || weekday == 3 || weekday == 5)
        ++day;
    return day;
}

int32_t HebrewYearLength(int32_t y) {
    return HebrewElapsedDays(y + 1) - HebrewElapsedDays(y);
}

bool LongHeshvan(int32_t y) {
    return HebrewYearLength(y) % 10 == 5;
}

bool ShortKislev(int32_t y) {
    return HebrewYearLength(y) % 10 == 3;
}

int32_t HebrewMonthLength(int32_t month, int32_t y) {
    switch (month) {
        case 2:
        case 4:
        case 6:
        case 10:
        case 13:
            return 29;
        case kAdar:
            return HebrewLeapYear(y) ? 30 : 29;
        case kHeshvan:
            return LongHeshvan(y) ? 30 : 29;
        case kKislev:
            return ShortKislev(y) ? 29 : 30;
        default:
            return 30;
    }
}

int32_t AbsoluteFromHebrew(int32_t month, int32_t day, int32_t y) {
    int32_t n = day;
    if (month < kTishri) {
        const int32_t last = HebrewLeapYear(y) ? kAdarII : kAdar;
        for (int32_t m = kTishri; m <= last; ++m)
            n += HebrewMonthLength(m, y);
        for (int32_t m = kNisan; m < month; ++m)
            n += HebrewMonthLength(m, y);
    } else {
        for (int32_t m = kTishri; m < month; ++m)
            n += HebrewMonthLength(m, y);
    }
    return n + HebrewElapsedDays(y) - kHebrewEpochOffset;
}

DateRecord HebrewFromAbsolute(int32_t n) {
    const DateRecord g = GregorianFromAbsolute(n);
    int32_t y = g.year + 3760;
    while (n >= AbsoluteFromHebrew(kTishri, 1, y + 1))
        ++y;
    const int32_t months = HebrewLeapYear(y) ? 13 : 12;
    // The table's start month holds near our era. The two calendars drift
    // apart by about a day in 216 years, so far from it the date can lie in
    // a month before the start: the search then starts at the year's first
    // month, Tishri, and walks forward from there.
    int32_t m = kMonthSearchStart[g.month];
    if (n < AbsoluteFromHebrew(m, 1, y))
        m = kTishri;
    while (n > AbsoluteFromHebrew(m, HebrewMonthLength(m, y), y))
        m = m % months + 1;
    return DateRecord{m, n - AbsoluteFromHebrew(m, 1, y) + 1, y};
}

}  // namespace tav
