/*
 * Keeps the reader's places and the TodayAtStart choice between gApp and the settings store, and
 * moves Back and Forward through gApp.visits. LoadReadingPlaces fills gApp at start.
 * SaveReadingPlaces first has LeaveLesson record the place in the lesson shown, then encodes
 * gApp.places and writes both values, combining each write's success into its result.
 */
#include "app/lesson_history.h"

#include "app/menu_checks.h"
#include "app/open_lesson.h"
#include "platform/alloc.h"
#include "platform/messages.h"
#include "settings/settings.h"
#include "state/app_state.h"

namespace tav {
namespace {

constexpr char16_t kPlacesValue[] = u"LessonPlaces";
constexpr char16_t kTodayAtStartValue[] = u"TodayAtStart";

// VisitAt gives 0 when no lesson lies `step` away. The visits move only after OpenLesson succeeds,
// so a failed open leaves Back and Forward where they were.
int32_t GoToVisit(WindowHandle window, int32_t step) {
    const uint16_t lesson = VisitAt(gApp.visits, step);
    if (gApp.mainView == nullptr || lesson == 0)
        return 1;
    if (OpenLesson(window, lesson, Visit::kBackOrForward) != 0)
        return 1;
    StepVisit(&gApp.visits, step);
    return 0;
}

}  // namespace

void LoadReadingPlaces() {
    uint32_t size = 0;
    Owned<uint8_t> bytes(ReadSettingBinary(kPlacesValue, &size));
    // A missing value reaches DecodePlaces with size 0, never with an unset size.
    DecodePlaces(bytes.get(), bytes != nullptr ? size : 0, &gApp.places);
    // Any stored number other than 1 reads as off.
    gApp.todayAtStart = ReadSetting(kTodayAtStartValue, 0) == 1;
}

bool SaveReadingPlaces() {
    LeaveLesson();
    bool stored = true;
    uint8_t bytes[kPlacesStoredSize];
    const size_t size = EncodePlaces(gApp.places, bytes, sizeof bytes);
    // An encoding of 0 bytes writes nothing and leaves the result true.
    if (size != 0)
        stored &= WriteSettingBinary(kPlacesValue, bytes, static_cast<uint32_t>(size));
    // Off is written only over an "on" stored before: a reader who never
    // turned it on finds no such value.
    if (gApp.todayAtStart || ReadSetting(kTodayAtStartValue, 0) != 0)
        stored &= WriteSettingDword(kTodayAtStartValue, gApp.todayAtStart ? 1 : 0);
    return stored;
}

int32_t GoBack(WindowHandle window) {
    return GoToVisit(window, -1);
}

int32_t GoForward(WindowHandle window) {
    return GoToVisit(window, +1);
}

bool CanGoBack() {
    return VisitAt(gApp.visits, -1) != 0;
}

bool CanGoForward() {
    return VisitAt(gApp.visits, +1) != 0;
}

void ToggleTodayAtStart(WindowHandle window) {
    gApp.todayAtStart = !gApp.todayAtStart;
    ShowTodayAtStartCheck(window);
}

void ShowTodayAtStartCheck(WindowHandle window) {
    SetCheckMark(window, kCmdTodayAtStart, gApp.todayAtStart);
}

}  // namespace tav
