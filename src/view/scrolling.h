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
// Returns −1 without a view, 1 when the top row did not change, else
// PaintView's result. Callers bring their scroll bar in step afterwards.
int32_t ScrollBy(TextView* view, int32_t rows);

// Whether x, y lies on the view, the page margin around it, or the
// SurroundingGutter around that (the bottom edge is not widened by the
// gutter).
bool HitView(const TextView* view, int32_t x, int32_t y);

}  // namespace tav
