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

// Makes lesson `lesson` current (0: today's lesson, even over a choice made
// by hand, clearing FlagManualLesson; 1..163: that lesson, marked as chosen
// by hand), loads it and shows it in the MainView from its top. Returns 0,
// or 1 when the lesson cannot be loaded or laid out: then Lesson and
// AppFlags are as they were and the view keeps showing what it showed.
int32_t OpenLesson(WindowHandle window, uint16_t lesson);

// Opens the lesson `step` (+1 or -1) away from the current one, 163 wrapping
// to 1 and 1 to 163.
int32_t StepLesson(WindowHandle window, int32_t step);

}  // namespace tav
