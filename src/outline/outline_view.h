// The outline view: the small list engine of the Choose Section dialog.
//
// It breaks every record of an IndexDocument (store/index_document.h) into
// lines right-aligned at the record's level, keeps per line whether it is
// shown and whether its group is expanded, draws the shown lines with a
// marker glyph beside each record (outline_paint.h), scrolls by whole shown
// lines, and answers a tap with a lesson or by opening or closing a group
// (outline_paint.h, outline_expansion.h).
//
// It is a sibling of the TextView: the same surface operations, the same
// style fonts (its own cache, view/font_cache.h) and the same measuring. All
// outline text is stored in display order and converted with the view's
// FontAsciiBase.
//
// Cost: the table grows 128 lines at a time; one temporary reversed copy per
// record while laying out; one font per StyleCode.
#pragma once

#include <cstdint>

#include "platform/result.h"
#include "platform/surface.h"
#include "store/index_document.h"
#include "view/display_font.h"
#include "view/font_cache.h"

namespace tav {

// One laid-out line. The entry after the last has attribute 0 and ends
// every walk over the table.
struct OutlineEntry {
    uint16_t start;     // document offset of the line's first stored byte
    uint16_t length;    // stored bytes on the line
    uint16_t x;         // left edge of the text on the surface (read as signed)
    uint16_t width;     // measured width of the text
    uint16_t height;    // tmHeight of the record's style font
    uint16_t id;        // the record's IndexId
    uint8_t attribute;  // the record's; afterwards 0x80 and 0x40 are this line's state
};

struct OutlineView {
    OutlineEntry* entries;   // owned; room for capacity + 1
    Surface* surface;        // borrowed from the dialog
    IndexDocument document;  // owned from the first accepted layout on
    int32_t paintedCount;    // lines drawn by the last paint: the dialog's page
    FontSpec font;           // the view's copy
    bool reverse;            // lines drawn reversed: the Reverse option as the view shows it
    // The kMarkerCount marker bitmaps, borrowed from whoever loaded them;
    // nullptr, or a bitmap of 0, draws no marker.
    const SurfaceObject* markers;
    FontCacheNode* fontCache;  // owned
    int32_t left, top, width, height;
    uint16_t topLine;      // the first shown line drawn, counted among shown lines
    uint16_t shownCount;   // lines with the shown bit
    uint16_t entryCount;   // lines before the terminating entry
    uint16_t capacity;     // lines the table holds besides the terminating entry
    uint16_t lastTopLine;  // the largest top line at which the view is still full
    // The record chosen from the keyboard (outline_keys.h): the document
    // offset of its first line, which stays the same across layouts; 0 none.
    uint16_t selected;
    char16_t typed[8];    // what was typed to jump, kept while it matches
    uint8_t typedLength;  // units of `typed`
};

// What a line's bits say: shown, a group's line, an open group's; its
// lesson or group number. And whether a view has a laid-out table at all.
inline bool IsShown(const OutlineEntry& entry) {
    return (entry.attribute & kIndexShown) != 0;
}
inline bool IsGroup(const OutlineEntry& entry) {
    return (entry.id & kIndexGroup) != 0;
}
inline bool IsExpanded(const OutlineEntry& entry) {
    return (entry.attribute & kIndexExpanded) != 0;
}
inline uint16_t NumberOf(const OutlineEntry& entry) {
    return entry.id & kIndexNumber;
}
inline bool HasTable(const OutlineView* view) {
    return view != nullptr && view->document.bytes != nullptr && view->entries != nullptr;
}

// Indent of one level, and the band right of a record's text that holds
// its marker: a 4-pixel gap and the 9-pixel glyph.
constexpr int32_t kOutlineLevelIndent = 13;
constexpr int32_t kMarkerGap = 4;
constexpr int32_t kMarkerSize = 9;
constexpr int32_t kMarkerBand = kMarkerGap + kMarkerSize;

// The marker glyphs, 9 x 9 pixels: bitmap resources 201 (a collapsed
// group), 202 (an expanded group) and 203 (any other record).
constexpr int kMarkerCount = 3;
constexpr uint16_t kFirstMarkerBitmap = 201;
constexpr int kMarkerCollapsed = 0;
constexpr int kMarkerExpanded = 1;
constexpr int kMarkerPage = 2;

// A new view on `surface` in `rect` (left, top, right, bottom) showing
// nothing yet; with `capacity` not 0 its table has room for that many lines.
// nullptr without a surface or when memory runs out. The caller owns the
// view and releases it with DestroyOutlineView.
OutlineView* CreateOutlineView(Surface* surface, const SurfaceRect& rect, const FontSpec& font,
                               uint16_t capacity);

// Breaks `document` into lines for the view's width:
//   kOk          laid out: the view owns the document (one it held before is
//                released) and every line has the shown and expanded bits of
//                its record;
//   kNoDocument  no document (bytes nullptr): nothing changes;
//   kMalformed   refused: the first record has attribute 0 or no text, the
//                document's end record does not lie inside its bytes, or its
//                records and end record pass 65,535 bytes; nothing changes
//                and `document` stays the caller's;
//   kNoMemory    the view shows nothing (no lines) and keeps the document it
//                had; `document`, if another, stays the caller's;
//   kMissing     no view.
// A record is broken at the last space that fits, counted from the end of
// its stored text, so each line is one range of stored bytes; a word wider
// than the view is cut where it stops fitting, and a line into which not
// one byte fits takes one byte anyway, so the layout always ends.
int32_t LayoutOutline(OutlineView* view, IndexDocument document);

// Stores the new size (not checked) and lays the view's own document out
// again; LayoutOutline's result, or -1 without a view.
int32_t SetOutlineSize(OutlineView* view, int32_t width, int32_t height);

// Recomputes the last top line: the shown lines that fit whole from the
// bottom are not scrolled past. Returns it, or -1 (leaving it as it was)
// without a table or with no shown line.
int32_t UpdateOutlineLastTop(OutlineView* view);

// Releases the document, the table, every cached font and the view.
// nullptr is ignored.
void DestroyOutlineView(OutlineView* view);

// The view's surface, FontSpec and font cache, for font_cache.h.
StyleFonts StyleFontsOf(OutlineView* view);

// The left edge of an entry's text: stored in 16 bits, read with its sign.
inline int32_t EntryX(const OutlineEntry& entry) {
    return static_cast<int16_t>(entry.x);
}

// The indent of an entry: from the view's right edge to the end of its text.
inline int32_t EntryIndent(const OutlineView& view, const OutlineEntry& entry) {
    return view.left + view.width - (EntryX(entry) + entry.width);
}

}  // namespace tav
