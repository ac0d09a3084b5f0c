#include "app/main_view.h"

#include "app/open_lesson.h"
#include "app/search_command.h"
#include "platform/alloc.h"
#include "platform/messages.h"
#include "platform/platform.h"
#include "state/app_state.h"
#include "store/lesson_store.h"
#include "view/layout.h"
#include "view/paint.h"
#include "view/scrolling.h"

namespace tav {
namespace {

WindowHost* Host() {
    return gPlatform.window;
}

int32_t ModeValue(uint32_t mask, int shift) {
    return static_cast<int32_t>((gApp.appFlags & mask) >> shift);
}

// Scrolls the MainView and brings the scroll bar in step, as every key does.
void ScrollMainView(WindowHandle window, int32_t rows) {
    ScrollBy(gApp.mainView, rows);
    SyncScrollBar(window);
}

}  // namespace

void SyncScrollBar(WindowHandle window) {
    const TextView* view = gApp.mainView;
    if ((gApp.appFlags & FlagScrollBar) == 0 || view == nullptr || Host() == nullptr) {
        return;
    }
    Host()->SetScrollInfo(window, 0, view->lastTopRow, view->topRow, view->rowsDrawn, true);
}

int32_t TapPage(WindowHandle window, TextView* view, int32_t x, int32_t y) {
    if (!HitView(view, x, y) || (gApp.appFlags & FlagTapPaging) == 0) {
        return 0;
    }
    int32_t coordinate = x;
    int32_t middle = view->left + view->width / 2;
    if ((gApp.appFlags & FlagTapVertical) != 0) {
        coordinate = y;
        middle = view->top + view->height / 2;
    }
    int32_t amount = PageRows(ModeValue(TapPageMode, kTapPageModeShift), view->rowsDrawn);
    if (amount < 0) {
        amount = -amount;
    }
    ScrollBy(view, coordinate < middle ? -amount : amount);
    SyncScrollBar(window);
    return 1;
}

int32_t CreateMainView(WindowHandle window) {
    if (Host() == nullptr) {
        return 1;
    }
    Surface* surface = Host()->GetDC(window);
    if (surface == nullptr) {
        return 1;
    }
    SurfaceRect rect = {};
    Host()->GetClientRect(window, &rect);
    if (gApp.menuBarMode != 0) {
        rect.bottom -= gApp.menuBarHeight;
    } else {
        rect.top += gApp.menuBarHeight;
    }
    const int32_t g = gApp.surroundingGutter;
    if (rect.bottom - rect.top > 2 * g) {
        rect.top += g;
        rect.bottom -= g;
    }
    if (rect.right - rect.left > 2 * g) {
        rect.left += g;
        rect.right -= g;
    }
    TextView* view = CreateTextView(surface, &rect, gApp.font, 100);
    if (view == nullptr) {
        // Nobody else will hand the surface back when there is no view.
        Host()->ReleaseDC(window, surface);
        return 1;
    }
    view->reverse = ReverseOption();
    gApp.mainView = view;

    uint8_t* document = LoadLesson(gApp.lesson, nullptr);
    if (document == nullptr) {
        ShowMessageBox(window, u"Resource not found", u"Error", kMbIconExclamation | kMbOk);
        return 0;
    }
    LayoutDocument(view, document, false);
    if (view->document != document) {
        Free(document);  // a document the layout refused stays with its giver
    }
    // A LastPosition past the document is brought back by the first paint.
    view->topRow = gApp.lastPosition;
    SyncScrollBar(window);
    return 0;
}

void ResizeMainView(WindowHandle window, int32_t width, int32_t height) {
    const int32_t g = gApp.surroundingGutter;
    if (width > 2 * g) {
        width -= 2 * g;
    }
    if (height > 2 * g) {
        height -= 2 * g;
    }
    TextView* view = gApp.mainView;
    if (view != nullptr && (view->width != width || view->height != height)) {
        SetViewSize(view, width, height - gApp.menuBarHeight);
        SyncScrollBar(window);
    }
}

void RepaintMainView(WindowHandle window) {
    PaintView(gApp.mainView, true);
    SyncScrollBar(window);
}

intptr_t HandleMainViewKey(WindowHandle window, uint32_t virtualKey) {
    TextView* view = gApp.mainView;
    const int32_t keyPage =
        PageRows(ModeValue(KeyPageMode, kKeyPageModeShift), view != nullptr ? view->rowsDrawn : 0);
    switch (virtualKey) {
        case kVkReturn:
            // Enter repeats the last search; without a pattern it does nothing.
            if (gApp.searchPattern[0] != 0) {
                SearchAgain(window);
            }
            return 0;
        case kVkPrior:
            ScrollMainView(window, -keyPage);
            return 0;
        case kVkNext:
            ScrollMainView(window, keyPage);
            return 0;
        case kVkEnd:
            if (view != nullptr) {
                ScrollMainView(window, view->lastTopRow - view->topRow);
            }
            return 0;
        case kVkHome:
            if (view != nullptr) {
                ScrollMainView(window, -view->topRow);
            }
            return 0;
        case kVkLeft:
            // Without a view (its creation failed, or the program is ending)
            // keys do nothing, lesson steps included.
            if (view != nullptr) {
                StepLesson(window, -1);
            }
            return 0;
        case kVkUp:
            ScrollMainView(window, -1);
            return 0;
        case kVkRight:
            if (view != nullptr) {
                StepLesson(window, +1);
            }
            return 0;
        case kVkDown:
            ScrollMainView(window, 1);
            return 0;
        default:
            return 1;
    }
}

intptr_t HandleMainViewScroll(WindowHandle window, uint32_t message, uintptr_t wParam,
                              intptr_t lParam) {
    const TextView* view = gApp.mainView;
    const int32_t top = view != nullptr ? view->topRow : 0;
    const int32_t rowsDrawn = view != nullptr ? view->rowsDrawn : 0;
    const int32_t position = static_cast<int16_t>(HighWord(wParam));
    int32_t rows = 0;
    switch (LowWord(wParam)) {
        case kSbLineUp:
            rows = -1;
            break;
        case kSbLineDown:
        case kSbBottom:
            rows = 1;
            break;
        case kSbPageUp:
            rows = 1 - rowsDrawn;
            break;
        case kSbPageDown:
            rows = rowsDrawn - 1;
            break;
        case kSbThumbPosition:
        case kSbThumbTrack:
            rows = position - top;
            break;
        case kSbTop:
            rows = -top;
            break;
        default:
            break;
    }
    if (rows != 0) {
        ScrollBy(gApp.mainView, rows);
    }
    if (Host() != nullptr) {
        Host()->DefWindowProc(window, message, wParam, lParam);
    }
    if (rows != 0) {
        SyncScrollBar(window);
    }
    return 1;
}

void HandleMainViewTap(WindowHandle window, intptr_t lParam) {
    if (gApp.mainView == nullptr) {
        return;
    }
    const auto word = static_cast<uintptr_t>(lParam);
    TapPage(window, gApp.mainView, static_cast<int32_t>(LowWord(word)),
            static_cast<int32_t>(HighWord(word)));
}

void PaintMainView() {
    PaintView(gApp.mainView, true);
}

}  // namespace tav
