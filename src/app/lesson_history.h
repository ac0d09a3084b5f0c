// Reading day after day: each lesson opens where the reader left it (within
// a run and across runs), Back and Forward go through the lessons visited,
// and a reader may ask for today's lesson at every start.
//
// None of this changes a value the handheld stored: the places are kept in
// "LessonPlaces" (the stored form of state/reading_places.h, at most
// kPlacesStoredSize bytes) and the choice in "TodayAtStart", beside them
// under the program's key. The visits last one run.
#pragma once

#include <cstdint>

#include "platform/constants.h"

namespace tav {

// Reads "LessonPlaces" and "TodayAtStart" into gApp (LoadSettings calls it
// before the lesson for the start is chosen).
void LoadReadingPlaces();

// Remembers the place in the lesson shown and writes both values; returns
// whether what it meant to write was stored.
bool SaveReadingPlaces();

// The Back and Forward commands: the lesson visited before (after) the one
// shown, at the place the reader left it. Return 0, or 1 when there is no
// such lesson or it cannot be opened (nothing changes then).
int32_t GoBack(WindowHandle window);
int32_t GoForward(WindowHandle window);
bool CanGoBack();
bool CanGoForward();

// The "today's lesson at every start" choice turned over, its check mark
// following; ShowTodayAtStartCheck shows it in a new window.
void ToggleTodayAtStart(WindowHandle window);
void ShowTodayAtStartCheck(WindowHandle window);

}  // namespace tav
