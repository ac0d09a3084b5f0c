// The daily table and the choice of the current lesson.
//
// The almanac assigns a lesson to every day of the Hebrew year, by month and
// day only (the year plays no part). The current lesson is AppState's
// `lesson`: today's lesson, or one the user chose by hand (FlagManualLesson),
// which then survives restarts until today's lesson is asked for.
#pragma once

#include <cstdint>

#include "store/lesson_store.h"

namespace tav {

// The DailyTable: 30 cells for each Hebrew month 1..13, cell
// 30 * (month - 1) + (day - 1). Every cell holds a lesson, including day 30
// of 29-day months and all of Adar II.
constexpr int32_t kDailyTableSize = 390;

// The cell of Hebrew `month` (1..13) and `day` (1..30); 0 outside those ranges.
uint16_t DailyTableCell(int32_t month, int32_t day);

// The daily table's lesson for absolute day `n` (1 and above).
uint16_t DailyLesson(int32_t n);

// The daily table's lesson for the local date of the shell's clock.
uint16_t TodaysLesson();

// The lesson start-up makes current for a stored `lesson` and AppFlags
// `flags`: the stored one when FlagManualLesson is set, `force` is 0 and it
// is a lesson (1..163), else today's (1 if the table had none). Reads and
// changes nothing else.
uint16_t LessonForStart(uint16_t lesson, uint32_t flags, int32_t force);

// Makes a lesson current without loading it.
// `lesson` != 0: the user's choice; sets FlagManualLesson, and when it differs
// from the current lesson makes it current with LastPosition 0. No range check.
// `lesson` == 0: today's lesson, unless a lesson chosen by hand stands and
// `force` is 0. Moving to another lesson resets LastPosition; a table value
// outside 1..163 becomes lesson 1; FlagManualLesson is cleared.
void SelectLessonForDate(uint16_t lesson, int32_t force);

}  // namespace tav
