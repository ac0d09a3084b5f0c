#include "app/search_command.h"

#include "app/main_view.h"
#include "app/menu_checks.h"
#include "app/open_lesson.h"
#include "app/session.h"
#include "platform/alloc.h"
#include "platform/platform.h"
#include "search/search_lessons.h"
#include "state/app_state.h"
#include "store/lesson_store.h"
#include "view/layout.h"
#include "view/paint.h"

namespace tav {

namespace {

// Shows a find: a find in another lesson makes that lesson current as a
// choice by hand and lays it out; the line of the match's last byte goes to
// the top, the match is highlighted, and the title banner is drawn.
// Returns 1, or 0 when memory ran out (the program is then ending).
int32_t ShowFind(SearchFind find) {
    TextView* view = gApp.mainView;
    // The view and its menu belong to the main window, also when the
    // search dialog or the results list asked.
    const WindowHandle window = gApp.mainWindow;
    if (find.document != nullptr) {
        const uint16_t lesson = gApp.lesson;
        const uint32_t flags = gApp.appFlags;
        const uint16_t lastPosition = gApp.lastPosition;
        LeaveLesson();
        SelectLessonForDate(find.lesson, 1);
        if (LayoutDocument(view, find.document, PreviousDocument::kRelease) != 0) {
            // The lesson was checked to be one the view can lay out, so only
            // memory failed; the previous lesson is what gets remembered.
            Free(find.document);
            gApp.lesson = lesson;
            gApp.appFlags = flags;
            gApp.lastPosition = lastPosition;
            AbortForLackOfMemory();
            return 0;
        }
        // The top row of the lesson shown before means nothing here; it
        // stays at the top when no line holds the match.
        view->topRow = 0;
        RecordVisitFrom(lesson);
    }
    TopLineForOffset(view, find.offset);
    RepaintMainView(window);
    view->highlightStart = static_cast<uint16_t>(find.offset - find.length + 1);
    view->highlightEnd = static_cast<uint16_t>(find.offset + 1);
    PaintView(view, Background::kErase);
    ShowBookmarkCheck(window);
    ShowTitleBanner(view);
    return 1;
}

// Shows what a search returned: 1 for a find shown, 0 after "Not Found!"
// (owned by `owner`) or when memory ran out.
int32_t ShowResult(WindowHandle owner, int32_t result, const SearchFind& find) {
    if (result == kNoMemory) {
        AbortForLackOfMemory();
        return 0;
    }
    if (result != kFindFound) {
        ShowMessageBox(owner, u"Not Found!", u"Tavrelon", kMbOk);
        return 0;
    }
    return ShowFind(find);
}

}  // namespace

int32_t SearchAgain(WindowHandle owner) {
    TextView* view = gApp.mainView;
    if (gApp.searchPattern[0] == 0 || view == nullptr)
        return 0;
    // The field always ends with its 0 byte, whatever was loaded into it.
    gApp.searchPattern[kSearchPatternSize - 1] = 0;
    SearchFind find{};
    const int32_t result = FindNextMatch(view->document, gApp.lesson, SearchStartPoint(view),
                                         gApp.searchPattern, gApp.searchScript, &find);
    return ShowResult(owner, result, find);
}

int32_t SearchBack(WindowHandle owner) {
    TextView* view = gApp.mainView;
    if (gApp.searchPattern[0] == 0 || view == nullptr)
        return 0;
    gApp.searchPattern[kSearchPatternSize - 1] = 0;
    SearchFind find{};
    const int32_t result =
        FindPreviousMatch(view->document, gApp.lesson, SearchStartPoint(view, true),
                          gApp.searchPattern, gApp.searchScript, &find);
    return ShowResult(owner, result, find);
}

int32_t ShowMatch(const Match& match) {
    TextView* view = gApp.mainView;
    if (view == nullptr || match.length == 0)
        return 0;
    SearchFind find{match.lesson, nullptr, static_cast<uint16_t>(match.first + match.length - 1),
                    match.length};
    if (match.lesson != gApp.lesson || view->document == nullptr) {
        const int64_t failures = AllocFailures();
        find.document = LoadLesson(match.lesson, nullptr);
        if (find.document == nullptr) {
            if (AllocFailures() != failures)
                AbortForLackOfMemory();
            return 0;
        }
    }
    return ShowFind(find);
}

void ClearSearchHighlight(WindowHandle window) {
    TextView* view = gApp.mainView;
    if (view == nullptr)
        return;
    view->highlightStart = 0;
    view->highlightEnd = 0;
    // Painted whole again: the highlight and the banner over it go.
    RepaintMainView(window);
}

}  // namespace tav
