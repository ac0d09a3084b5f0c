// Painting a TextView: its lines from the top row down, the search
// highlight, and the title banner; plus the small drawing helpers that the
// outline view shares.
//
// Everything selected into the surface is selected back before a function
// returns. Text of a HebrewRun is converted with the ConversionBuffer's
// LetterBase set to FontAsciiBase, everything else with 97; LetterBase is 97
// again afterwards. Cost: one font selection per change of StyleCode; only
// hanging labels and the highlight are measured while painting.
#pragma once

#include <cstdint>

#include "platform/surface.h"
#include "view/text_view.h"

namespace tav {

// Draws the lines that fit whole into the view from its top row (clamped to
// lastTopRow when it lies past the document), after filling the view white
// when `erase` is set; sets rowsDrawn. Returns −1 (drawing nothing) without a
// view, a document or a line table; otherwise PaintHighlight's result when a
// highlight is set, else 0.
int32_t PaintView(TextView* view, bool erase);

// Draws the highlighted characters of the visible lines again, blue on
// yellow. −1 without a view, a document or a line table, else 0.
int32_t PaintHighlight(TextView* view);

// Draws the part of the slice of `count` stored bytes at `text` (inside the
// view's document) that lies in the highlight range, the slice being drawn
// at x, y. A slice that is drawn reversed (a HebrewRun under the Reverse
// option) has its highlight mirrored to where its characters appear.
void HighlightSlice(TextView* view, const uint8_t* text, int32_t count, int32_t x, int32_t y);

// Draws the document's title and subtitle, if it has either, centred in a
// framed yellow box at the bottom of the view. Leaves the text colour black.
void ShowTitleBanner(TextView* view);

// Converts `count` bytes through the ConversionBuffer (with its LetterBase
// and the Reverse option as set) and draws them centred on one line in the
// rectangle x, y, x + width, y + height, clipped to it.
void DrawTextRun(Surface* surface, const uint8_t* text, uint32_t count, int32_t x, int32_t y,
                 int32_t width, int32_t height);

// DrawTextRun in `textColour` on `background`; the colours found are set back.
void DrawTextRunColoured(Surface* surface, const uint8_t* text, uint32_t count, int32_t x,
                         int32_t y, int32_t width, int32_t height, Colour textColour,
                         Colour background);

// Fills left, top, left + width, top + height with stock brush `stockObject`.
void FillViewRect(Surface* surface, int32_t left, int32_t top, int32_t width, int32_t height,
                  int32_t stockObject);

// Draws `count` one-pixel frames of `colour`, moving `rect` (in/out) in by
// one pixel on every side after each. Without a pen it only shrinks `rect`.
void DrawFrames(Surface* surface, SurfaceRect* rect, Colour colour, int32_t count);

}  // namespace tav
