/*
 * Moves the reader between lessons. SelectLessonForDate picks which lesson is current; OpenLesson
 * loads that lesson, lays it out in the MainView and puts the old lesson and flags back when
 * either step fails; StepLesson wraps around the lesson range. The place within each lesson is
 * kept in gApp.places as the first visible offset, and visits are recorded in gApp.visits for Back
 * and Forward.
 */
#include "app/open_lesson.h"

#include "app/main_view.h"
#include "app/menu_checks.h"
#include "calendar/daily_lesson.h"
#include "platform/alloc.h"
#include "state/app_state.h"
#include "store/lesson_store.h"
#include "view/layout.h"

namespace tav {

void SelectLessonForDate(uint16_t lesson, int32_t force) {
    if (lesson != 0) {
        gApp.appFlags |= FlagManualLesson;
        if (gApp.lesson != lesson) {
            gApp.lesson = lesson;
            gApp.lastPosition = 0;
        }
        return;
    }
    const bool chosenByHand = (gApp.appFlags & FlagManualLesson) != 0;
    if (StoredChoiceStands(gApp.lesson, chosenByHand, force))
        return;  // a lesson chosen by hand survives a restart
    const uint16_t today = LessonForStart(gApp.lesson, chosenByHand, force);
    if (today != gApp.lesson) {
        gApp.lastPosition = 0;
        gApp.lesson = today;
    }
    gApp.appFlags &= ~FlagManualLesson;
}

void LeaveLesson() {
    const int32_t offset = FirstVisibleOffset(gApp.mainView);
    if (offset >= 0)
        RememberPlace(&gApp.places, gApp.lesson, static_cast<uint16_t>(offset));
}

void RecordVisitFrom(uint16_t from) {
    // The first lesson of a run is where Back ends.
    if (gApp.visits.count == 0)
        RecordVisit(&gApp.visits, from);
    RecordVisit(&gApp.visits, gApp.lesson);
}

int32_t OpenLesson(WindowHandle window, uint16_t lesson, Visit visit) {
    const uint16_t previousLesson = gApp.lesson;
    // Taken before the new document is laid out, while the view still shows the lesson being left.
    const int32_t leaving = FirstVisibleOffset(gApp.mainView);
    const uint32_t previousFlags = gApp.appFlags;
    // force 1: a lesson of 0 means today's lesson, even over a lesson chosen by hand.
    SelectLessonForDate(lesson, 1);
    uint8_t* document = LoadLesson(gApp.lesson, nullptr);
    if (document == nullptr) {
        // LastPosition keeps whatever the selection made of it.
        gApp.lesson = previousLesson;
        // Restoring the saved flags also undoes the FlagManualLesson that the selection may have
        // set.
        gApp.appFlags = previousFlags;
        return 1;
    }
    TextView* view = gApp.mainView;
    if (view == nullptr) {
        Free(document);
    } else {
        LayoutDocument(view, document, PreviousDocument::kRelease);
        if (view->document != document) {
            // The layout refused it (malformed, or no memory): the lesson
            // cannot be shown, which counts as not loaded.
            Free(document);
            gApp.lesson = previousLesson;
            gApp.appFlags = previousFlags;
            return 1;
        }
        // The new document is shown from its top; a remembered place may move it below.
        view->topRow = 0;
    }
    if (gApp.lesson != previousLesson) {
        if (leaving >= 0)
            RememberPlace(&gApp.places, previousLesson, static_cast<uint16_t>(leaving));
        // The reader goes on where they left this lesson.
        const int32_t place = PlaceOf(gApp.places, gApp.lesson);
        // A place of 0 is the lesson's start and needs no move. When the lesson did not change, no
        // place is looked up, so reopening it starts at row 0.
        if (view != nullptr && place > 0)
            TopLineForOffset(view, static_cast<uint16_t>(place));
        if (visit == Visit::kNew)
            RecordVisitFrom(previousLesson);
    }
    RepaintMainView(window);
    ShowBookmarkCheck(window);
    return 0;
}

int32_t StepLesson(WindowHandle window, int32_t step) {
    int32_t next = gApp.lesson + step;
    // Example: 163 + 1 gives 164, which wraps to 1; 1 - 1 gives 0, which wraps to kLastLesson.
    if (next > kLastLesson) {
        next = 1;
    } else if (next < 1) {
        next = kLastLesson;
    }
    return OpenLesson(window, static_cast<uint16_t>(next));
}

}  // namespace tav
