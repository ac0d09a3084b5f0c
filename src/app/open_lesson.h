// Opening a lesson in the MainView and stepping to its neighbours.
#pragma once

#include <cstdint>

#include "platform/constants.h"

namespace tav {

// Makes a lesson current without loading it.
// `lesson` != 0: the user's choice; sets FlagManualLesson, and when it differs
// from the current lesson makes it current with LastPosition 0. No range check.
// `lesson` == 0: the lesson start-up opens (LessonForStart): the lesson chosen
// by hand when it stands (StoredChoiceStands), else today's lesson, which
// clears FlagManualLesson. Moving to another lesson resets LastPosition.
void SelectLessonForDate(uint16_t lesson, int32_t force);

// How a lesson was reached: afresh (a visit that Back returns from) or by
// Back and Forward themselves.
enum class Visit : uint8_t { kNew, kBackOrForward };

// Makes lesson `lesson` current (0: today's lesson, even over a choice made
// by hand, clearing FlagManualLesson; 1..163: that lesson, marked as chosen
// by hand), loads it and shows it in the MainView where the reader left it
// (gApp.places; from its top when no place is remembered, and when it is
// the lesson shown already), remembering the place in the lesson left. A
// new visit is recorded for Back. Returns 0, or 1 when the lesson cannot be
// loaded or laid out: then Lesson and AppFlags are as they were and the
// view keeps showing what it showed.
int32_t OpenLesson(WindowHandle window, uint16_t lesson, Visit visit = Visit::kNew);

// Remembers where the MainView is in the lesson it shows (gApp.places),
// before another lesson replaces it or the program ends.
void LeaveLesson();

// Records the lesson now current as visited after `from` (the one shown
// before), for Back and Forward.
void RecordVisitFrom(uint16_t from);

// Opens the lesson `step` (+1 or -1) away from the current one, 163 wrapping
// to 1 and 1 to 163.
int32_t StepLesson(WindowHandle window, int32_t step);

}  // namespace tav
