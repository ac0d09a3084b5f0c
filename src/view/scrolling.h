// Moving a TextView by rows: the page arithmetic, ScrollBy and the hit test
// of a point on the view. The window that holds a view (the main window)
// turns keys, the scroll bar and taps into these.
#pragma once

#include <cstdint>

#include "view/text_view.h"

namespace tav {

// The page of a page mode value (KeyPageMode or TapPageMode shifted down):
// half of rowsDrawn for modes 2 and 4, else one row less than rowsDrawn.
int32_t PageRows(int32_t mode, int32_t rowsDrawn);

// Moves the view's top row by `rows` and repaints with erase when it changed.
// Downward moves stop at rowCount (landing on lastTopRow when they would
// pass it), and none starts at or past lastTopRow; upward moves stop at 0.
// Returns kMissing without a view, 1 when the top row did not change, else
// PaintView's result. Callers bring their scroll bar in step afterwards.
int32_t ScrollBy(TextView* view, int32_t rows);

// The rows a scroll-bar request moves a list whose top row is `top` and
// whose page is `page` rows. `wParam` is kWmVScroll's: the request code in
// its low word, the thumb's position in its high word. A line up or down,
// a page up or down, to the thumb, to the top; the bottom request moves one
// row down, as the handheld's lists always had it; 0 for any other code.
// The text view and the outline both scroll by it.
int32_t ScrollRequestRows(uintptr_t wParam, int32_t top, int32_t page);

// Whether x, y lies on the view, the page margin of `margin` pixels around
// it, or the SurroundingGutter of `gutter` pixels around that (the bottom
// edge is not widened by the gutter).
bool HitView(const TextView* view, int32_t margin, int32_t gutter, int32_t x, int32_t y);

}  // namespace tav
