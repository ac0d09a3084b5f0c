// Calendar arithmetic: dates known from published calendars, an independent Gregorian model
// (std::chrono's civil calendar) and the Hebrew calendar's own invariants
// over every day from 1900 to 2200.

#include <gtest/gtest.h>

#include <chrono>

#include "calendar/calendar.h"

namespace tav::test {
namespace {

// Absolute day of 1 January 1970, the epoch of std::chrono::sys_days.
constexpr int32_t kUnixEpoch = 719163;
const int32_t kFirst = AbsoluteFromGregorian(1, 1, 1900);
const int32_t kLast = AbsoluteFromGregorian(12, 31, 2200);

void ExpectDate(const DateRecord& d, int32_t month, int32_t day, int32_t year) {
    EXPECT_EQ(d.month, month);
    EXPECT_EQ(d.day, day);
    EXPECT_EQ(d.year, year);
}

TEST(CalendarTest, KnownDates) {
    EXPECT_EQ(AbsoluteFromGregorian(1, 1, 1), 1);
    EXPECT_EQ(AbsoluteFromGregorian(1, 1, 2000), 730120);
    EXPECT_EQ(AbsoluteFromGregorian(1, 1, 1970), kUnixEpoch);
    ExpectDate(GregorianFromAbsolute(730120), 1, 1, 2000);

    struct Case {
        const char* why;
        int32_t gm, gd, gy;  // Gregorian
        int32_t hm, hd, hy;  // Hebrew
    };
    const Case cases[] = {
        {"the year 2000", 1, 1, 2000, 10, 23, 5760},
        {"a new year", 9, 19, 2009, 7, 1, 5770},
        {"the eve of that new year", 9, 18, 2009, 6, 29, 5769},
        {"early September before the new year, in Elul", 9, 1, 2009, 6, 12, 5769},
        {"early September in Av (a late new year)", 9, 2, 2024, 5, 29, 5784},
        {"the late new year itself", 10, 3, 2024, 7, 1, 5785},
        {"an early new year", 9, 16, 2023, 7, 1, 5784},
        {"the new year before 2000", 9, 11, 1999, 7, 1, 5760},
        {"August in Av", 8, 10, 2000, 5, 9, 5760},
        {"late March in Adar II of a leap year", 3, 21, 2000, 13, 14, 5760},
        {"early April in Adar II", 4, 3, 2011, 13, 28, 5771},
        {"Adar of a common year", 3, 1, 2001, 12, 6, 5761},
        {"Nisan 15 of a leap year", 4, 20, 2000, 1, 15, 5760},
        {"Kislev 25", 11, 30, 2002, 9, 25, 5763},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        const int32_t n = AbsoluteFromGregorian(c.gm, c.gd, c.gy);
        ExpectDate(HebrewFromAbsolute(n), c.hm, c.hd, c.hy);
        EXPECT_EQ(AbsoluteFromHebrew(c.hm, c.hd, c.hy), n);
    }
    // The ends of the range that --lesson-for accepts convert there and back.
    for (int32_t n : {1, 2, AbsoluteFromGregorian(12, 31, 9999)}) {
        const DateRecord h = HebrewFromAbsolute(n);
        EXPECT_EQ(AbsoluteFromHebrew(h.month, h.day, h.year), n) << n;
    }
}

TEST(CalendarTest, LastDayOfALeapYearIsDecember31) {
    // k1 = 4: the last day of a 4-year cycle; k100 = 4: of a 400-year cycle.
    for (int32_t year : {4, 1996, 2000, 2004, 2400}) {
        SCOPED_TRACE(year);
        const int32_t n = AbsoluteFromGregorian(12, 31, year);
        ExpectDate(GregorianFromAbsolute(n), 12, 31, year);
        ExpectDate(GregorianFromAbsolute(n + 1), 1, 1, year + 1);
        EXPECT_EQ(DayOfYear(12, 31, year), 366);
    }
    EXPECT_EQ(DayOfYear(12, 31, 1900), 365);
    EXPECT_EQ(DayOfYear(3, 1, 1900), 60);
    EXPECT_EQ(DayOfYear(3, 1, 2000), 61);
}

// The Gregorian conversions against std::chrono over every day of years
// 1 to 9999 (everything --lesson-for accepts).
TEST(CalendarTest, GregorianAgreesWithTheCivilCalendar) {
    using namespace std::chrono;
    const int32_t last = AbsoluteFromGregorian(12, 31, 9999);
    for (int32_t n = 1; n <= last; ++n) {
        const year_month_day civil{sys_days{days{n - kUnixEpoch}}};
        const DateRecord g = GregorianFromAbsolute(n);
        const bool same = g.year == static_cast<int>(civil.year()) &&
                          g.month == static_cast<int32_t>(static_cast<unsigned>(civil.month())) &&
                          g.day == static_cast<int32_t>(static_cast<unsigned>(civil.day()));
        if (!same || AbsoluteFromGregorian(g.month, g.day, g.year) != n) {
            ADD_FAILURE() << "day " << n << " gives " << g.year << "-" << g.month << "-" << g.day
                          << ", expected " << static_cast<int>(civil.year()) << "-"
                          << static_cast<unsigned>(civil.month()) << "-"
                          << static_cast<unsigned>(civil.day());
            return;
        }
    }
}

TEST(CalendarTest, HebrewYearsHaveTheirShape) {
    for (int32_t y = 5600; y <= 6000; ++y) {
        SCOPED_TRACE(y);
        const int32_t length = HebrewYearLength(y);
        const int32_t common = HebrewLeapYear(y) ? length - 30 : length;
        EXPECT_TRUE(common == 353 || common == 354 || common == 355) << length;
        EXPECT_EQ(LongHeshvan(y), common == 355);
        EXPECT_EQ(ShortKislev(y), common == 353);
        int32_t sum = 0;
        for (int32_t m = 1; m <= (HebrewLeapYear(y) ? 13 : 12); ++m)
            sum += HebrewMonthLength(m, y);
        EXPECT_EQ(sum, length);
        // 1 Tishri is never a Sunday, Wednesday or Friday.
        const int32_t weekday = AbsoluteFromHebrew(7, 1, y) % 7;
        EXPECT_NE(weekday, 0);
        EXPECT_NE(weekday, 3);
        EXPECT_NE(weekday, 5);
    }
    // Seven leap years in each 19-year cycle, at years 3, 6, 8, 11, 14, 17, 19.
    int32_t leap = 0;
    for (int32_t y = 5701; y <= 5719; ++y)
        leap += HebrewLeapYear(y) ? 1 : 0;
    EXPECT_EQ(leap, 7);
    EXPECT_TRUE(HebrewLeapYear(5760));
    EXPECT_FALSE(HebrewLeapYear(5761));
}

// Every day of the years 1..9999 that dates are accepted for (the reader's
// clock, TAVRELON_TODAY, --lesson-for): both round trips hold, and each
// day's Hebrew date is the day after the previous day's, by the year's own
// month lengths. Far from our era the two calendars have drifted apart by
// weeks, which is where a month search tuned to our era goes wrong.
TEST(CalendarTest, EveryDayOfTheYears1To9999) {
    const int32_t first = AbsoluteFromGregorian(1, 2, 1);
    const int32_t last = AbsoluteFromGregorian(12, 31, 9999);
    DateRecord previous = HebrewFromAbsolute(first - 1);
    for (int32_t n = first; n <= last; ++n) {
        const DateRecord g = GregorianFromAbsolute(n);
        const DateRecord h = HebrewFromAbsolute(n);
        DateRecord next = previous;
        if (++next.day > HebrewMonthLength(next.month, next.year)) {
            next.day = 1;
            if (next.month == 6) {
                next.month = 7;
                ++next.year;
            } else {
                next.month = next.month % (HebrewLeapYear(next.year) ? 13 : 12) + 1;
            }
        }
        const bool ok = AbsoluteFromGregorian(g.month, g.day, g.year) == n &&
                        AbsoluteFromHebrew(h.month, h.day, h.year) == n && h.month == next.month &&
                        h.day == next.day && h.year == next.year;
        if (!ok) {
            ADD_FAILURE() << "day " << n << " (" << g.year << "-" << g.month << "-" << g.day
                          << ") gives Hebrew " << h.year << "-" << h.month << "-" << h.day
                          << ", expected " << next.year << "-" << next.month << "-" << next.day;
            return;
        }
        previous = h;
    }
}

}  // namespace
}  // namespace tav::test
