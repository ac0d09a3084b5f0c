// Drawing, scrolling and tapping an outline view.
//
// The view draws its shown lines from the top line down, each right-aligned
// at its record's level, with a marker glyph in the 13-pixel band right of
// the first drawn line of each record: a boxed plus for a collapsed group, a
// boxed minus for an expanded one, a small page for any other record (the
// view's `markers`; one not loaded is not drawn). Everything
// selected into the surface is selected back, and the text colour restored.
#pragma once

#include <cstdint>

#include "outline/outline_view.h"

namespace tav {

// The background of the selected record's lines (COLORREF: a deep blue).
constexpr Colour kOutlineSelectionColour = 0xB45F1A;

// What HitTestOutline returns for a tap inside the view below the last row.
constexpr int32_t kOutlineMissedRows = INT32_MIN;

// Clears the view white and draws the shown lines that fit whole, from the
// top line (pulled back to the last top line when it lies past the shown
// lines); sets paintedCount. Returns 0, or kMissing (drawing nothing) without a
// view, a document or a table.
int32_t PaintOutline(OutlineView* view);

// The first line painting draws: the one after the top line's worth of
// shown lines (it may be a line that is not shown).
uint32_t FirstDrawnEntry(const OutlineView* view);

// Moves the top line by `delta` shown lines, kept within 0 .. lastTopLine,
// and repaints when it moved.
void ScrollOutline(OutlineView* view, int32_t delta);

// Answers a tap at `x`, `y` (points on the view's edges are inside):
//   > 0                 a lesson entry's text or marker: its lesson number;
//                       nothing changes
//   <= 0                a group's text, marker or the indent right of it,
//                       or the text of a heading: the group was opened or
//                       closed and repainted (ToggleOutlineGroup's result)
//   0                   also: outside the view, left of a line's text, or
//                       the indent of a record that is no group
//   kOutlineMissedRows  inside the view, below the drawn rows
// 0 without a view, a document or a table.
int32_t HitTestOutline(OutlineView* view, int32_t x, int32_t y);

}  // namespace tav
