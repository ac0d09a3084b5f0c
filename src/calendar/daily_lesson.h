// The daily table and the choice of the current lesson.
//
// The almanac assigns a lesson to every day of the Hebrew year, by month and
// day only (the year plays no part). The current lesson is today's lesson,
// or one the user chose by hand, which then survives restarts until today's
// lesson is asked for: the rule is here, the application keeps the lesson
// and its flag.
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

// Whether a stored `lesson` stays current at start: it was chosen by hand,
// today's lesson is not asked for (`force` 0), and it is a lesson
// (1..163). A stored number that is no lesson (0 or past 163, from a
// damaged or hand-edited settings file) cannot stand as a choice.
bool StoredChoiceStands(uint16_t lesson, bool chosenByHand, int32_t force);

// The lesson start-up makes current: the stored `lesson` when
// StoredChoiceStands, else today's (1 if the table had none). Reads and
// changes nothing else.
uint16_t LessonForStart(uint16_t lesson, bool chosenByHand, int32_t force);

}  // namespace tav
