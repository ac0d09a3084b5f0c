#include "app/main_view.h"

#include "app/open_lesson.h"
#include "app/search_command.h"
#include "platform/alloc.h"
#include "platform/messages.h"
#include "platform/platform.h"
#include "state/app_state.h"
#include "store/document.h"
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
    // Beside a column narrowed to its measure the page goes on to the
    // window's sides: a tap there pages too.
    const int32_t side = view->left - gApp.surroundingGutter - gApp.pageMargin;
    if (!HitView(view, gApp.pageMargin + (side > 0 ? side : 0), gApp.surroundingGutter, x, y) ||
        (gApp.appFlags & FlagTapPaging) == 0) {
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

namespace {

// The metrics of `view`'s reading font (StyleCode 1) now; zeros when the
// surface gives none.
TextMetrics ReadingMetrics(TextView* view) {
    const SurfaceObject previous = SelectStyleFont(view, 1);
    TextMetrics metrics{};
    if (!view->surface->GetTextMetrics(&metrics))
        metrics = TextMetrics{};
    if (previous != 0)
        view->surface->SelectObject(previous);
    return metrics;
}

}  // namespace

int32_t ReadingCellHeight(TextView* view) {
    return ReadingMetrics(view).tmHeight;
}

int32_t DesktopCellHeight(TextView* view) {
    if (view == nullptr || view->surface == nullptr)
        return 0;
    LogicalFont logical{};
    CopyFaceName(logical.faceName, view->font.faceName);
    const SurfaceObject font = view->surface->CreateFontIndirect(logical);
    if (font == 0)
        return 0;
    const SurfaceObject previous = view->surface->SelectObject(font);
    TextMetrics metrics{};
    if (!view->surface->GetTextMetrics(&metrics))
        metrics = TextMetrics{};
    view->surface->SelectObject(previous);
    view->surface->DeleteObject(font);
    return metrics.tmHeight;
}

int32_t MeasureWidth(TextView* view) {
    if (view == nullptr || gApp.lineLength <= 0)
        return 0;
    return ReadingMetrics(view).tmAveCharWidth * gApp.lineLength;
}

int32_t PageMargin(TextView* view) {
    if (!gApp.pageMargins || view == nullptr)
        return 0;
    return ReadingCellHeight(view) / 2;
}

namespace {

// Where the MainView stands in a client area of `width` x `height` pixels:
// inside the SurroundingGutter and the page margin (each taken only when
// the area is large enough for it), and no wider than `measure` pixels
// (0: no limit), centred. The window's bar lies outside the client area,
// above or below it as menuBarMode says.
SurfaceRect PageRect(int32_t width, int32_t height, int32_t margin, int32_t measure) {
    SurfaceRect rect{0, 0, width, height};
    for (const int32_t inset : {gApp.surroundingGutter, margin}) {
        if (rect.bottom - rect.top > 2 * inset) {
            rect.top += inset;
            rect.bottom -= inset;
        }
        if (rect.right - rect.left > 2 * inset) {
            rect.left += inset;
            rect.right -= inset;
        }
    }
    // Lines far longer than a reader's eye can follow back to the next
    // line's start read badly: a wide window keeps a column of that measure
    // in its middle.
    if (measure > 0 && rect.right - rect.left > measure) {
        const int32_t side = (rect.right - rect.left - measure) / 2;
        rect.left += side;
        rect.right = rect.left + measure;
    }
    return rect;
}

}  // namespace

int32_t FirstVisibleOffset(const TextView* view) {
    if (view == nullptr || view->document == nullptr || view->lines == nullptr)
        return -1;
    uint32_t rows = 0;
    const LineEntry* line = view->lines;
    while (line->attribute != 0) {
        const uint32_t next = rows + (HasGap(line->attribute) ? 2 : 1);
        if (next > view->topRow)
            return line->start;
        rows = next;
        ++line;
    }
    return -1;
}

int32_t CreateMainView(WindowHandle window) {
    if (Host() == nullptr) {
        return 1;
    }
    Surface* surface = Host()->GetDC(window);
    if (surface == nullptr) {
        return 1;
    }
    SurfaceRect client = {};
    Host()->GetClientRect(window, &client);
    SurfaceRect rect = PageRect(client.right - client.left, client.bottom - client.top, 0, 0);
    TextView* view = CreateTextView(surface, &rect, gApp.font, 100);
    if (view == nullptr) {
        // Nobody else will hand the surface back when there is no view.
        Host()->ReleaseDC(window, surface);
        return 1;
    }
    view->reverse = ReverseOption();
    gApp.mainView = view;
    gApp.pageMargin = PageMargin(view);
    if (const int32_t margin = gApp.pageMargin, measure = MeasureWidth(view);
        margin != 0 || measure != 0) {
        rect = PageRect(client.right - client.left, client.bottom - client.top, margin, measure);
        view->left = rect.left;
        view->top = rect.top;
        view->width = rect.right - rect.left;
        view->height = rect.bottom - rect.top;
    }

    uint8_t* document = LoadLesson(gApp.lesson, nullptr);
    if (document == nullptr) {
        ShowMessageBox(window, u"Resource not found", u"Error", kMbIconExclamation | kMbOk);
        return 0;
    }
    LayoutDocument(view, document, PreviousDocument::kKeep);
    if (view->document != document) {
        Free(document);  // a document the layout refused stays with its giver
    }
    // A LastPosition past the document is brought back by the first paint.
    view->topRow = gApp.lastPosition;
    // The place remembered in the lesson is the same text whatever the
    // window's width is now; LastPosition counts rows of the last run's.
    if (const int32_t place = PlaceOf(gApp.places, gApp.lesson);
        place >= 0 && view->document != nullptr)
        TopLineForOffset(view, static_cast<uint16_t>(place));
    SyncScrollBar(window);
    return 0;
}

void ResizeMainView(WindowHandle window, int32_t width, int32_t height) {
    TextView* view = gApp.mainView;
    if (view == nullptr) {
        return;
    }
    gApp.pageMargin = PageMargin(view);
    const SurfaceRect rect = PageRect(width, height, gApp.pageMargin, MeasureWidth(view));
    const int32_t w = rect.right - rect.left;
    const int32_t h = rect.bottom - rect.top;
    if (view->width == w && view->height == h && view->left == rect.left && view->top == rect.top) {
        return;
    }
    // The reader keeps reading where it was: the text at the top stays at
    // the top, whatever the new line breaks.
    const int32_t offset = FirstVisibleOffset(view);
    view->left = rect.left;
    view->top = rect.top;
    SetViewSize(view, w, h);
    if (offset >= 0) {
        TopLineForOffset(view, static_cast<uint16_t>(offset));
    }
    SyncScrollBar(window);
}

int32_t ApplyMainViewFont(WindowHandle window) {
    TextView* view = gApp.mainView;
    if (view == nullptr) {
        return -1;
    }
    const int32_t offset = FirstVisibleOffset(view);
    const int32_t result = SetViewFont(view, &gApp.font);
    // A new font may change the page margin, and so the page.
    if (Host() != nullptr) {
        SurfaceRect client{};
        Host()->GetClientRect(window, &client);
        ResizeMainView(window, client.right - client.left, client.bottom - client.top);
    }
    if (offset >= 0) {
        TopLineForOffset(view, static_cast<uint16_t>(offset));
    }
    RepaintMainView(window);
    return result;
}

namespace {

// With page margins the whole client area is the page: the margins take the
// page's colour too (after a change of colours, say), not only the view.
void FillPage(WindowHandle window) {
    TextView* view = gApp.mainView;
    if (!gApp.pageMargins || view == nullptr || view->document == nullptr || Host() == nullptr)
        return;
    SurfaceRect client{};
    Host()->GetClientRect(window, &client);
    FillViewRect(view->surface, client.left, client.top, client.right - client.left,
                 client.bottom - client.top, kWhiteBrush);
}

}  // namespace

void RepaintMainView(WindowHandle window) {
    FillPage(window);
    PaintView(gApp.mainView, Background::kErase);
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
    // A page of the scroll bar is one row less than drawn.
    const int32_t rows = ScrollRequestRows(wParam, top, rowsDrawn - 1);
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
    FillPage(gApp.mainWindow);
    PaintView(gApp.mainView, Background::kErase);
}

}  // namespace tav
