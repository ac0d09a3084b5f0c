#include "view/scrolling.h"

#include "platform/messages.h"
#include "view/paint.h"

namespace tav {

int32_t PageRows(int32_t mode, int32_t rowsDrawn) {
    if (mode == 2 || mode == 4) {
        return rowsDrawn / 2;
    }
    return rowsDrawn - 1;
}

int32_t ScrollBy(TextView* view, int32_t rows) {
    if (view == nullptr) {
        return kMissing;
    }
    const int32_t top = view->topRow;
    int32_t next = top + rows;
    if (next < 0) {
        next = 0;
    } else {
        // Once the last top row is reached nothing moves further down; a
        // move that stays within the rows is taken whole, even past it.
        if (next >= top && top >= view->lastTopRow) {
            return 1;
        }
        if (next > view->rowCount) {
            next = view->lastTopRow;
        }
    }
    if (next == top) {
        return 1;
    }
    view->topRow = static_cast<uint16_t>(next);
    // The lines still in view keep their pixels, moved; only the rows that
    // came into view are drawn.
    if (MovePage(view, static_cast<uint16_t>(top)))
        return 0;
    return PaintView(view, Background::kErase);
}

bool HitView(const TextView* view, int32_t margin, int32_t gutter, int32_t x, int32_t y) {
    if (view == nullptr) {
        return false;
    }
    // The page's margin belongs to the page: a tap there pages too.
    const int32_t m = margin;
    const int32_t g = gutter + m;
    return view->left - g <= x && x <= view->left + view->width + g && view->top - g <= y &&
           y <= view->top + view->height + m;
}

int32_t ScrollRequestRows(uintptr_t wParam, int32_t top, int32_t page) {
    switch (LowWord(wParam)) {
        case kSbLineUp:
            return -1;
        case kSbLineDown:
        case kSbBottom:
            return 1;
        case kSbPageUp:
            return -page;
        case kSbPageDown:
            return page;
        case kSbThumbPosition:
        case kSbThumbTrack:
            return static_cast<int16_t>(HighWord(wParam)) - top;
        case kSbTop:
            return -top;
        default:
            return 0;
    }
}

}  // namespace tav
