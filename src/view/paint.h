// Painting a TextView: its lines from the top row down, the search
// highlight, and the title banner; plus the small drawing helpers and the
// line walker that the outline view shares.
//
// Everything selected into the surface is selected back before a function
// returns. Text of a HebrewRun is converted with the view's FontAsciiBase
// (and its Reverse option), everything else unchanged. Cost: one font
// selection per change of StyleCode; only hanging labels and the highlight
// are measured while painting.
#pragma once

#include <climits>
#include <cstdint>

#include "platform/surface.h"
#include "store/display_text.h"
#include "view/text_view.h"

namespace tav {

// Whether PaintView fills the view white before it draws, or draws over
// what the view shows.
enum class Background : uint8_t { kKeep, kErase };

// Draws the lines that fit whole into the view from its top row (clamped to
// lastTopRow when it lies past the document), after filling the view white
// with kErase; sets rowsDrawn. Returns −1 (drawing nothing) without a
// view, a document or a line table; otherwise PaintHighlight's result when a
// highlight is set, else 0.
int32_t PaintView(TextView* view, Background background);

// Brings the page the view's surface shows (painted at top row `shownTop`)
// to the view's topRow: moves the pixels of the lines both pages hold and
// draws only the rows that came into view, with their selection and
// highlight, setting rowsDrawn as PaintView does. The pixels are PaintView's.
// False, with nothing drawn, when the surface does not hold that page (or
// another state of it), cannot move its pixels, or the pages share no line.
bool MovePage(TextView* view, uint16_t shownTop);

// Draws the highlighted characters of the visible lines again, blue on
// yellow. −1 without a view, a document or a line table, else 0.
int32_t PaintHighlight(TextView* view);

// Draws the part of the slice of `count` stored bytes at `text` (inside the
// view's document) that lies in the highlight range, the slice being drawn
// at x, y in `mode`. A slice that is drawn reversed (a HebrewRun under the
// Reverse option) has its highlight mirrored to where its characters appear.
void HighlightSlice(TextView* view, ConversionMode mode, const uint8_t* text, int32_t count,
                    int32_t x, int32_t y);

// The colours of the selection, distinct from the search highlight's.
constexpr Colour kSelectionText = 0xFFFFFF;
constexpr Colour kSelectionBack = 0xB05A1E;  // a deep blue (COLORREF 0x00BBGGRR)

// Draws the selected characters of the visible lines again, white on blue.
// −1 without a view, a document or a line table, else 0 (nothing is drawn
// without a selection).
int32_t PaintSelection(TextView* view);

// The position in the view's document nearest to x, y: on the visible line
// at y (above the first visible line its start, below the last its end),
// between the two characters x falls between. False without a view, a
// document, a line table or a visible text line.
bool PositionAtPoint(TextView* view, int32_t x, int32_t y, DocumentPosition* out);

// Draws the document's title and subtitle, if it has either, centred in a
// framed yellow box at the bottom of the view. Leaves the text colour black.
void ShowTitleBanner(TextView* view);

// The document offset just past the last stored byte that `line` shows:
// start + length, except on a hanging first line, whose label the length
// leaves out (a HebrewRun's label follows its slice in storage, a
// left-to-right one starts it). A line holds the offsets from its start up
// to and including this end.
uint32_t LineStoredEnd(const uint8_t* document, const LineEntry& line);

// What the line walker hands its action: one piece of a visible line.
enum class PieceKind : uint8_t {
    kRule,   // a rule line: x, y and the line's width and height
    kLabel,  // a hanging label: its whole word at `text`, in the column of
             // line->hang pixels whose left edge is x
    kSlice,  // the line's stored bytes, drawn at x in line->width pixels
};

struct LinePiece {
    PieceKind kind;
    const LineEntry* line;
    const uint8_t* text;  // inside the view's document; nullptr for a rule
    uint32_t count;       // stored bytes at `text`
    int32_t x;
    int32_t y;
    bool labelAtRight;  // a HebrewRun label ends at its column's right edge
    ConversionMode mode;
};

// The per-piece work of a walk and how the walk selects fonts.
struct LineWalk {
    uint32_t fontRequest;  // 0, or kStyleColour: style fonts also set the text
                           // colour, which is restored when the walk ends
    bool erase;            // fill the view white once the first font is selected
    // Which lines get their pieces drawn (nullptr: every line). Lines left
    // out still take their rows.
    bool (*wantsLine)(const TextView* view, const LineEntry& line);
    void (*action)(TextView* view, const LinePiece& piece, void* context);
    void* context;
    // Only lines whose text row meets the view's rows [bandTop, bandBottom)
    // are handed to the action, and the erase fills only those rows.
    int32_t bandTop = INT32_MIN;
    int32_t bandBottom = INT32_MAX;
};

// Walks the lines that fit whole into the view from its top row, as
// PaintView draws them: the first visible line (clamping a top row past the
// document to lastTopRow), the style font of every wanted text line, and for
// each line its pieces in drawing order (label, then slice). Selects back
// the font it replaced. Returns the rows passed (a gap row counts, even when
// it runs past the bottom), or −1 without a view, a document or a line table.
int32_t WalkVisibleLines(TextView* view, const LineWalk& walk);

// Converts `count` bytes in `mode` through the ConversionBuffer and draws
// them centred on one line in the rectangle x, y, x + width, y + height,
// clipped to it. Draws nothing when the text cannot be converted.
void DrawTextRun(Surface* surface, ConversionMode mode, const uint8_t* text, uint32_t count,
                 int32_t x, int32_t y, int32_t width, int32_t height);

// DrawTextRun in `textColour` on `background`; the colours found are set back.
void DrawTextRunColoured(Surface* surface, ConversionMode mode, const uint8_t* text, uint32_t count,
                         int32_t x, int32_t y, int32_t width, int32_t height, Colour textColour,
                         Colour background);

// Fills left, top, left + width, top + height with stock brush `stockObject`.
void FillViewRect(Surface* surface, int32_t left, int32_t top, int32_t width, int32_t height,
                  int32_t stockObject);

// Draws `count` one-pixel frames of `colour`, moving `rect` (in/out) in by
// one pixel on every side after each. Without a pen it only shrinks `rect`.
void DrawFrames(Surface* surface, SurfaceRect* rect, Colour colour, int32_t count);

}  // namespace tav
