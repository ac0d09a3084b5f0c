#include "app/search_command.h"

#include "app/main_view.h"
#include "app/menu_checks.h"
#include "app/open_lesson.h"
#include "app/session.h"
#include "platform/alloc.h"
#include "platform/platform.h"
#include "search/search_lessons.h"
#include "state/app_state.h"
#include "view/layout.h"
#include "view/paint.h"

namespace tav {

int32_t SearchAgain(WindowHandle owner) {
    TextView* view = gApp.mainView;
    if (gApp.searchPattern[0] == 0 || view == nullptr)
        return 0;
    // The field always ends with its 0 byte, whatever was loaded into it.
    gApp.searchPattern[kSearchPatternSize - 1] = 0;

    SearchFind find{};
    const int32_t result = FindNextMatch(view->document, gApp.lesson, SearchStartOffset(view),
                                         gApp.searchPattern, &find);
    if (result == kNoMemory) {
        AbortForLackOfMemory();
        return 0;
    }
    if (result != kFindFound) {
        ShowMessageBox(owner, u"Not Found!", u"Tavrelon", kMbOk);
        return 0;
    }

    // The view and its menu belong to the main window, also when the
    // search dialog asked.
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

}  // namespace tav
