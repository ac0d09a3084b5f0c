/*
 * Expands a table of day runs into one lesson per Hebrew month and day at compile time, and looks
 * lessons up in it. DailyLesson turns an absolute day into a Hebrew date and reads its cell,
 * TodaysLesson feeds it the clock's local date through the absolute day number, and LessonForStart
 * chooses between a stored hand-made choice and today's lesson. The table is a compile-time
 * constant, so lookups read and change no state.
 */
#include "calendar/daily_lesson.h"

#include "calendar/calendar.h"

namespace tav {
namespace {

// The table as the almanac gives it: runs of days (first..last) of a month
// that share a lesson, in the order of the Hebrew year.
struct Run {
    uint8_t month;
    uint8_t first;
    uint8_t last;
    uint8_t lesson;
};

// Neighbouring months share a lesson across their boundary: Tishri 30 and Heshvan 1 both give 34,
// and Elul 30 gives 12, the lesson of 1 Tishri, so the year wraps around.
constexpr Run kRuns[] = {
    // Tishri
    {7, 1, 1, 12},
    {7, 2, 2, 13},
    {7, 3, 3, 14},
    {7, 4, 5, 15},
    {7, 6, 6, 16},
    {7, 7, 9, 17},
    {7, 10, 10, 18},
    {7, 11, 11, 19},
    {7, 12, 12, 20},
    {7, 13, 13, 21},
    {7, 14, 14, 22},
    {7, 15, 15, 23},
    {7, 16, 16, 24},
    {7, 17, 17, 25},
    {7, 18, 19, 26},
    {7, 20, 20, 27},
    {7, 21, 21, 28},
    {7, 22, 22, 29},
    {7, 23, 23, 30},
    {7, 24, 24, 31},
    {7, 25, 26, 32},
    {7, 27, 29, 33},
    {7, 30, 30, 34},
    // Heshvan
    {8, 1, 1, 34},
    {8, 2, 3, 35},
    {8, 4, 5, 36},
    {8, 6, 8, 37},
    {8, 9, 10, 38},
    {8, 11, 12, 39},
    {8, 13, 17, 40},
    {8, 18, 20, 41},
    {8, 21, 24, 42},
    {8, 25, 29, 43},
    {8, 30, 30, 44},
    // Kislev
    {9, 1, 1, 44},
    {9, 2, 2, 45},
    {9, 3, 8, 46},
    {9, 9, 9, 47},
    {9, 10, 10, 48},
    {9, 11, 14, 49},
    {9, 15, 16, 50},
    {9, 17, 18, 51},
    {9, 19, 19, 52},
    {9, 20, 23, 53},
    {9, 24, 25, 54},
    {9, 26, 26, 55},
    {9, 27, 27, 56},
    {9, 28, 29, 57},
    {9, 30, 30, 58},
    // Tevet
    {10, 1, 1, 58},
    {10, 2, 2, 59},
    {10, 3, 5, 60},
    {10, 6, 7, 61},
    {10, 8, 10, 62},
    {10, 11, 14, 63},
    {10, 15, 15, 64},
    {10, 16, 21, 65},
    {10, 22, 24, 66},
    {10, 25, 28, 67},
    {10, 29, 29, 68},
    {10, 30, 30, 69},
    // Shevat
    {11, 1, 1, 69},
    {11, 2, 6, 70},
    {11, 7, 10, 71},
    {11, 11, 13, 72},
    {11, 14, 15, 73},
    {11, 16, 16, 74},
    {11, 17, 20, 75},
    {11, 21, 22, 76},
    {11, 23, 27, 77},
    {11, 28, 30, 78},
    // Adar (Adar I in a leap year)
    {12, 1, 1, 78},
    {12, 2, 4, 79},
    {12, 5, 11, 80},
    {12, 12, 13, 81},
    {12, 14, 14, 82},
    {12, 15, 15, 83},
    {12, 16, 18, 84},
    {12, 19, 25, 85},
    {12, 26, 30, 86},
    // Adar II
    {13, 1, 30, 86},
    // Nisan
    {1, 1, 1, 86},
    {1, 2, 2, 87},
    {1, 3, 3, 88},
    {1, 4, 10, 89},
    {1, 11, 11, 90},
    {1, 12, 13, 91},
    {1, 14, 14, 92},
    {1, 15, 15, 93},
    {1, 16, 16, 94},
    {1, 17, 17, 95},
    {1, 18, 18, 96},
    {1, 19, 19, 97},
    {1, 20, 20, 98},
    {1, 21, 21, 99},
    {1, 22, 22, 100},
    {1, 23, 23, 101},
    {1, 24, 24, 102},
    {1, 25, 30, 103},
    // Iyyar
    {2, 1, 1, 103},
    {2, 2, 2, 104},
    {2, 3, 8, 105},
    {2, 9, 10, 106},
    {2, 11, 13, 107},
    {2, 14, 14, 108},
    {2, 15, 15, 109},
    {2, 16, 17, 110},
    {2, 18, 18, 111},
    {2, 19, 26, 112},
    {2, 27, 27, 113},
    {2, 28, 29, 114},
    {2, 30, 30, 115},
    // Sivan
    {3, 1, 1, 115},
    {3, 2, 5, 116},
    {3, 6, 6, 117},
    {3, 7, 7, 118},
    {3, 8, 8, 119},
    {3, 9, 14, 120},
    {3, 15, 21, 121},
    {3, 22, 28, 122},
    {3, 29, 30, 123},
    // Tammuz
    {4, 1, 1, 123},
    {4, 2, 3, 124},
    {4, 4, 5, 125},
    {4, 6, 12, 126},
    {4, 13, 13, 127},
    {4, 14, 15, 128},
    {4, 16, 17, 129},
    {4, 18, 19, 130},
    {4, 20, 26, 131},
    {4, 27, 30, 132},
    // Av
    {5, 1, 1, 132},
    {5, 2, 3, 133},
    {5, 4, 4, 134},
    {5, 5, 8, 135},
    {5, 9, 9, 136},
    {5, 10, 11, 137},
    {5, 12, 15, 138},
    {5, 16, 18, 139},
    {5, 19, 20, 140},
    {5, 21, 25, 141},
    {5, 26, 30, 142},
    // Elul
    {6, 1, 1, 142},
    {6, 2, 2, 143},
    {6, 3, 9, 144},
    {6, 10, 15, 145},
    {6, 16, 16, 146},
    {6, 17, 18, 147},
    {6, 19, 23, 148},
    {6, 24, 29, 149},
    {6, 30, 30, 12},
};

// timesFilled counts how often the runs wrote each cell; it exists only for the compile-time check
// below.
struct Table {
    uint16_t cells[kDailyTableSize];
    int32_t timesFilled[kDailyTableSize];
};

constexpr Table BuildTable() {
    Table t{};
    for (const Run& r : kRuns)
        for (int32_t day = r.first; day <= r.last; ++day) {
            // Months are 1-based in the runs, for example Heshvan (8) day 2 is cell 30 * 7 + 1 =
            // 211.
            const int32_t cell = 30 * (r.month - 1) + (day - 1);
            t.cells[cell] = r.lesson;
            ++t.timesFilled[cell];
        }
    return t;
}

constexpr Table kBuilt = BuildTable();

// A cell written twice or never fails the build; a run past day 30 spills into the next month's
// first cells and shows up as a double.
constexpr bool EveryCellFilledOnce() {
    for (int32_t n : kBuilt.timesFilled)
        if (n != 1)
            return false;
    return true;
}
static_assert(EveryCellFilledOnce(), "the runs must cover each month's 30 days exactly once");

}  // namespace

uint16_t DailyTableCell(int32_t month, int32_t day) {
    // 0 is no lesson number; LessonForStart turns it into lesson 1.
    if (month < 1 || month > 13 || day < 1 || day > 30)
        return 0;
    return kBuilt.cells[30 * (month - 1) + (day - 1)];
}

uint16_t DailyLesson(int32_t n) {
    // The Hebrew year is dropped: only the month and day pick the cell.
    const DateRecord h = HebrewFromAbsolute(n);
    return DailyTableCell(h.month, h.day);
}

uint16_t TodaysLesson() {
    DateRecord today{};
    TodayGregorian(&today);
    return DailyLesson(AbsoluteFromGregorian(today.month, today.day, today.year));
}

bool StoredChoiceStands(uint16_t lesson, bool chosenByHand, int32_t force) {
    // A nonzero force overrides a choice made by hand, and a stored value that IsLessonNumber
    // rejects never stands, whatever the flag says.
    return chosenByHand && force == 0 && IsLessonNumber(lesson);
}

uint16_t LessonForStart(uint16_t lesson, bool chosenByHand, int32_t force) {
    if (StoredChoiceStands(lesson, chosenByHand, force))
        return lesson;
    const uint16_t daily = TodaysLesson();
    // A table value of 0 or past kLastLesson falls back to lesson 1; for example, a stored 200
    // chosen by hand does not stand, and today's lesson is used instead.
    return daily == 0 || daily > kLastLesson ? 1 : daily;
}

}  // namespace tav
