// The text view: one document shown in a rectangle of a Surface.
//
// A TextView owns its document (from the moment LayoutDocument accepts it),
// its table of laid-out lines and one font per StyleCode, created on first
// use and cached. Its vertical unit is the row: every line takes one row and
// a line whose attribute carries the gap bit takes a second, empty row of the
// same height. Layout is layout.h, painting paint.h.
//
// Cost: a few small allocations per view; one font per distinct StyleCode.
#pragma once

#include <cstdint>

#include "platform/result.h"
#include "platform/surface.h"
#include "store/document.h"
#include "view/display_font.h"
#include "view/font_cache.h"

namespace tav {

// One laid-out line. An entry whose attribute is 0 ends the table.
struct LineEntry {
    uint16_t start;     // document offset of the first stored byte of the slice
    uint16_t length;    // stored bytes in the slice; a hanging label is not counted
    uint16_t x;         // left edge of the slice in surface coordinates
    uint16_t hang;      // width of the label column; non-zero only on a hanging first line
    uint16_t width;     // measured width of the slice; for a rule, the rule's width
    uint16_t height;    // tmHeight of the line's font
    uint8_t attribute;  // the record's AttributeByte; the gap bit only on its last line
};

// The page a view's surface holds: its top row and what else decided its
// pixels.
struct ShownPage {
    bool valid;
    uint16_t topRow;
    uint16_t highlightStart;
    uint16_t highlightEnd;
    bool hasSelection;
    DocumentRange selection;
    bool reverse;
    int32_t asciiBase;
};

struct TextView {
    LineEntry* lines;          // owned; room for capacity + 1 entries
    Surface* surface;          // not owned
    uint8_t* document;         // owned once LayoutDocument has accepted it
    int32_t rowsDrawn;         // rows drawn by the last PaintView: the page size
    FontSpec font;             // the view's copy
    bool reverse;              // HebrewRuns drawn reversed: the Reverse option as the view shows it
    FontCacheNode* fontCache;  // owned, most recently created first
    int32_t left, top, width, height;
    uint16_t topRow;
    uint16_t rowCount;
    uint16_t lineCount;  // terminator excluded
    uint16_t capacity;
    uint16_t lastTopRow;
    uint16_t highlightStart;  // both 0: no highlight
    uint16_t highlightEnd;
    // What the reader selected, in reading order, kept through new layouts
    // of the same document (a resize, a zoom) and dropped with it.
    DocumentRange selection;  // meaningful while hasSelection
    bool hasSelection;
    // What the surface shows of the view as the last whole paint left it,
    // so that a scroll can move those pixels rather than draw them again.
    // A new layout makes it stale; so does any change of what is drawn.
    ShownPage shown;
};

// A new view on `surface` (required) showing nothing yet. `rect` (optional)
// gives left, top, right, bottom. With `capacity` not 0 a table for that many
// lines is allocated; if that fails the view starts without one and
// LayoutDocument makes one. Returns nullptr without a surface or memory.
// The caller owns the view and releases it with DestroyTextView.
TextView* CreateTextView(Surface* surface, const SurfaceRect* rect, const FontSpec& font,
                         uint16_t capacity);

// MakeStyleFont (font_cache.h) in the view's face. The caller owns the font;
// 0 when the surface cannot make it.
SurfaceObject CreateStyleFont(const TextView* view, uint8_t styleCode);

// SelectCachedStyleFont (font_cache.h) with the view's own cache: returns the
// font replaced, which the caller selects back, or 0 when nothing was
// selected. Without a view returns 0 and does nothing.
SurfaceObject SelectStyleFont(TextView* view, uint32_t request, bool* noMemory = nullptr);

// The view's surface, FontSpec and font cache, for the font_cache.h functions.
StyleFonts StyleFontsOf(TextView* view);

// Without `font`: deletes every cached font (the nodes stay, emptied) and
// returns 0. With one: copies it, remakes the font of every cache node, lays
// the view's document out again and paints with erase; returns 1 when the
// layout fails, else PaintView's result. kMissing (−1) without a view.
int32_t SetViewFont(TextView* view, const FontSpec* font);

// Stores a new size and lays the view's own document out again, returning
// LayoutDocument's result; does not paint. kBadSize (−5, nothing changes)
// when either is below 1, kMissing (−1) without a view.
int32_t SetViewSize(TextView* view, int32_t width, int32_t height);

// Releases the document, the line table, every cached font and node, and the
// view. nullptr is ignored.
void DestroyTextView(TextView* view);

}  // namespace tav
