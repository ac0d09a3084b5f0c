/*
 * Paints, scrolls and hit-tests an outline view's laid-out table. PaintOutline finds its first
 * line with FirstDrawnEntry, then draws each shown line that fits whole. It highlights the
 * selected record's lines and draws one marker wherever the record id changes. HitTestOutline
 * walks the same lines with the same fit rule, so a tap lands on the row that painting drew.
 * ScrollOutline clamps the top line and repaints through PaintOutline.
 */
#include "outline/outline_paint.h"

#include "outline/outline_expansion.h"
#include "store/display_text.h"
#include "view/paint.h"

namespace tav {
namespace {

// Draws the marker of `entry`'s record in the band right of its text.
void DrawOutlineMarker(OutlineView* view, const OutlineEntry& entry, int32_t y) {
    // Any record without the group bit gets the page marker; a group's marker follows its expanded
    // bit.
    int which = kMarkerPage;
    if ((entry.id & kIndexGroup) != 0)
        which = (entry.attribute & kIndexExpanded) != 0 ? kMarkerExpanded : kMarkerCollapsed;
    const SurfaceObject bitmap = view->markers != nullptr ? view->markers[which] : 0;
    if (bitmap == 0)
        return;
    // Centres the glyph vertically: a 15-pixel line gives 3, so it is drawn at y + 3; on a line
    // shorter than the glyph it is drawn at y.
    const int32_t below = (entry.height - kMarkerSize) / 2;
    view->surface->StretchBlt(EntryX(entry) + entry.width + kMarkerGap, below > 0 ? y + below : y,
                              kMarkerSize, kMarkerSize, bitmap, 0, 0, kMarkerSize, kMarkerSize,
                              kSourceCopy);
}

// The entries [*first, *end) of the selected record; both 0 without one.
void SelectedLines(const OutlineView* view, uint32_t* first, uint32_t* end) {
    *first = *end = 0;
    if (view->selected == 0)
        return;
    // The selection is stored as a document offset, so it is found by matching the entry's start.
    // That keeps it valid across relayouts at another width.
    for (uint32_t i = 0; i < view->entryCount; ++i) {
        if (view->entries[i].start != view->selected)
            continue;
        uint32_t j = i;
        while (j < view->entryCount && view->entries[j].id == view->entries[i].id)
            ++j;
        *first = i;
        *end = j;
        return;
    }
}

}  // namespace

uint32_t FirstDrawnEntry(const OutlineView* view) {
    uint32_t passed = 0;
    uint32_t i = 0;
    // Skips topLine shown lines and steps over hidden ones. With topLine 2 and lines shown,
    // hidden, shown, it returns 3.
    while (passed < view->topLine && i < view->entryCount) {
        if (IsShown(view->entries[i]))
            ++passed;
        ++i;
    }
    return i;
}

int32_t PaintOutline(OutlineView* view) {
    if (!HasTable(view))
        return kMissing;
    Surface* surface = view->surface;
    view->paintedCount = 0;
    // Pulls back a top line left past the shown lines, for example after groups were closed.
    if (view->topLine > view->shownCount)
        view->topLine = view->lastTopLine;
    const uint32_t start = FirstDrawnEntry(view);

    const Colour oldText = surface->GetTextColor();
    const StyleFonts fonts = StyleFontsOf(view);
    // start may equal entryCount; the terminating entry after the last line makes that index
    // readable.
    uint8_t style = view->entries[start].attribute;
    SurfaceObject savedFont = SelectCachedStyleFont(fonts, style | kStyleColour);
    FillViewRect(surface, view->left, view->top, view->width, view->height, kWhiteBrush);

    const ConversionMode mode{view->font.asciiBase, view->reverse};
    int32_t y = view->top;
    int32_t space = view->height;
    // A record whose first line is scrolled off gets its marker on its first drawn line.
    uint16_t marked = 0;  // the record whose marker was drawn last
    uint32_t selectedFirst = 0, selectedEnd = 0;
    SelectedLines(view, &selectedFirst, &selectedEnd);
    for (uint32_t i = start; i < view->entryCount; ++i) {
        const OutlineEntry& entry = view->entries[i];
        // Only whole lines are drawn, and the first line that does not fit ends the page.
        if (entry.height > space)
            break;
        if (!IsShown(entry))
            continue;
        FollowStyle(fonts, entry.attribute, kStyleColour, &style, &savedFont);
        const bool selected = i >= selectedFirst && i < selectedEnd;
        if (selected) {
            // The keyboard's selection: the line across the view, light on dark.
            const SurfaceObject brush = surface->CreateSolidBrush(kOutlineSelectionColour);
            if (brush != 0) {
                surface->FillRect(
                    SurfaceRect{view->left, y, view->left + view->width, y + entry.height}, brush);
                surface->DeleteObject(brush);
            }
        }
        if (entry.id != marked) {
            DrawOutlineMarker(view, entry, y);
            marked = entry.id;
        }
        if (selected)
            DrawTextRunColoured(surface, mode, view->document.bytes + entry.start, entry.length,
                                EntryX(entry), y, entry.width, entry.height, kWhite,
                                kOutlineSelectionColour);
        else
            DrawTextRun(surface, mode, view->document.bytes + entry.start, entry.length,
                        EntryX(entry), y, entry.width, entry.height);
        y += entry.height;
        space -= entry.height;
        ++view->paintedCount;
    }

    // Selects the font that was in place before painting back into the surface, as the header
    // promises.
    if (savedFont != 0)
        surface->SelectObject(savedFont);
    surface->SetTextColor(oldText);
    return 0;
}

void ScrollOutline(OutlineView* view, int32_t delta) {
    if (view == nullptr)
        return;
    // Clamps the new top line: topLine 5 with delta -8 gives 0.
    int32_t line = view->topLine + delta;
    if (line < 0)
        line = 0;
    else if (line > view->lastTopLine)
        line = view->lastTopLine;
    if (line == view->topLine)
        return;
    view->topLine = static_cast<uint16_t>(line);
    PaintOutline(view);
}

int32_t HitTestOutline(OutlineView* view, int32_t x, int32_t y) {
    if (!HasTable(view))
        return 0;
    // Points on the edges count as inside the view.
    if (x < view->left || x > view->left + view->width || y < view->top ||
        y > view->top + view->height)
        return 0;
    int32_t bottom = view->top;
    int32_t space = view->height;
    uint32_t hit = view->entryCount;
    for (uint32_t i = FirstDrawnEntry(view); i < view->entryCount; ++i) {
        const OutlineEntry& entry = view->entries[i];
        if (entry.height > space)
            break;
        if (!IsShown(entry))
            continue;
        space -= entry.height;
        bottom += entry.height;
        // A row's bottom pixel belongs to it. With rows of 15 from top 0, y = 15 hits the first
        // row.
        if (y <= bottom) {
            hit = i;
            break;
        }
    }
    if (hit == view->entryCount)
        return kOutlineMissedRows;

    const OutlineEntry& entry = view->entries[hit];
    const int32_t textEnd = EntryX(entry) + entry.width;
    // The text plus the marker band right of it answers a lesson number, or else toggles the
    // record.
    if (EntryX(entry) <= x && x <= textEnd + kMarkerBand) {
        if ((entry.id & kIndexLesson) != 0)
            return entry.id & kIndexNumber;
        return ToggleOutlineGroup(view, hit);
    }
    // The indent right of a group's marker opens and closes it too.
    if ((entry.id & kIndexGroup) != 0 && x > textEnd)
        return ToggleOutlineGroup(view, hit);
    // Taps left of the text, or in the indent of a record that is no group, change nothing.
    return 0;
}

}  // namespace tav
