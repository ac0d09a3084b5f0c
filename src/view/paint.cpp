#include "view/paint.h"

#include "store/document.h"
#include "view/layout.h"

namespace tav {

namespace {

// Where drawing starts: the first visible line, its y and the height left.
struct FirstLine {
    const LineEntry* line;
    int32_t y;
    int32_t remaining;
};

FirstLine FindFirstVisible(TextView* view) {
    if (view->topRow > view->rowCount)
        view->topRow = view->lastTopRow;
    uint32_t rows = 0;
    const LineEntry* line = view->lines;
    while (line->attribute != 0 && rows < view->topRow) {
        rows += HasGap(line->attribute) ? 2 : 1;
        ++line;
    }
    if (rows > view->topRow) {
        // The top row is the gap row of the line before: start one row lower.
        const int32_t gap = line[-1].height;
        return FirstLine{line, view->top + gap, view->height - gap};
    }
    return FirstLine{line, view->top, view->height};
}

// x is stored in 16 bits; a line pushed left of 0 keeps its sign.
int32_t LineX(const LineEntry& line) {
    return static_cast<int16_t>(line.x);
}

void SelectBack(Surface* surface, SurfaceObject previous) {
    if (previous != 0)
        surface->SelectObject(previous);
}

// Width (and height, optional out) of `count` stored bytes converted as they
// will be drawn. 0 when the conversion fails.
int32_t RunWidth(Surface* surface, ConversionMode mode, const uint8_t* text, uint32_t count,
                 int32_t* height) {
    uint32_t length = 0;
    const char16_t* wide = ToDisplayText(text, &gConversion, count, mode, &length);
    if (wide == nullptr)
        return 0;
    TextSize size{};
    if (!surface->GetTextExtentExPoint(wide, static_cast<int32_t>(length), INT32_MAX, nullptr,
                                       &size))
        return 0;
    if (height != nullptr)
        *height = size.cy;
    return size.cx;
}

// Bytes from `at` up to the next space or the end of the record's text.
uint32_t WordLength(const uint8_t* at) {
    uint32_t n = 0;
    while (at[n] != 0 && at[n] != ' ')
        ++n;
    return n;
}

uint32_t SpacesAt(const uint8_t* at) {
    uint32_t n = 0;
    while (at[n] == ' ')
        ++n;
    return n;
}

// The label of a hanging HebrewRun line: it follows the slice in storage,
// after the rest of the word the slice ends in and the spaces after that.
// An empty slice (nothing after the label fitted, or the paragraph is the
// label alone) stands right before the spaces or the label itself: there
// is no word of the slice to pass over.
const uint8_t* HebrewLabel(const uint8_t* document, const LineEntry& line, uint32_t* length) {
    const uint8_t* at = document + line.start + line.length;
    if (line.length != 0)
        at += WordLength(at);
    at += SpacesAt(at);
    uint32_t n = 0;
    while (at[n] != 0)
        ++n;
    *length = n;
    return at;
}

// Hands the pieces of one text line to the walk's action.
void WalkTextLine(TextView* view, const LineWalk& walk, const LineEntry& line, int32_t y) {
    const int32_t x = LineX(line);
    const ConversionMode mode = ModeFor(line.attribute, view->font.asciiBase, view->reverse);
    const uint8_t* slice = view->document + line.start;
    if (line.hang != 0 && !IsHebrewRun(line.attribute)) {
        // The label is the slice's first word, set in the column left of x;
        // the slice's own text starts after the spaces that follow it.
        const uint32_t word = WordLength(slice);
        walk.action(view,
                    LinePiece{PieceKind::kLabel, &line, slice, word, x - line.hang, y, false, mode},
                    walk.context);
        slice += word;
        slice += SpacesAt(slice);
    } else if (line.hang != 0) {
        // The label ends at the far side of the column right of the slice.
        uint32_t length = 0;
        const uint8_t* label = HebrewLabel(view->document, line, &length);
        walk.action(
            view, LinePiece{PieceKind::kLabel, &line, label, length, x + line.width, y, true, mode},
            walk.context);
    }
    walk.action(view, LinePiece{PieceKind::kSlice, &line, slice, line.length, x, y, false, mode},
                walk.context);
}

// The fitted part of a label in its column: how many of its bytes fit the
// column (out) and their width.
int32_t FitLabel(TextView* view, const LinePiece& piece, uint32_t* fit) {
    *fit = piece.count;
    int32_t width = piece.line->hang;
    MeasureText(view->surface, piece.text, piece.mode.letterBase, &width, fit);
    return width;
}

int32_t FittedLabelX(const LinePiece& piece, int32_t labelWidth) {
    return piece.labelAtRight ? piece.x + piece.line->hang - labelWidth : piece.x;
}

void PaintPiece(TextView* view, const LinePiece& piece, void*) {
    Surface* surface = view->surface;
    const LineEntry& line = *piece.line;
    switch (piece.kind) {
        case PieceKind::kRule: {
            const SurfaceObject brush = surface->SelectObject(surface->GetStockObject(kBlackBrush));
            const int32_t mid = piece.y + line.height / 2;
            surface->Rectangle(piece.x, mid, piece.x + line.width, mid + 1);
            SelectBack(surface, brush);
            return;
        }
        case PieceKind::kLabel: {
            uint32_t fit = 0;
            const int32_t width = FitLabel(view, piece, &fit);
            DrawTextRun(surface, piece.mode, piece.text, fit, FittedLabelX(piece, width), piece.y,
                        width, line.height);
            return;
        }
        case PieceKind::kSlice:
            DrawTextRun(surface, piece.mode, piece.text, piece.count, piece.x, piece.y, line.width,
                        line.height);
            return;
    }
}

bool Highlighted(const TextView* view, const LineEntry& line) {
    return !IsRuleRecord(line.attribute) &&
           !(view->highlightEnd < line.start ||
             view->highlightStart > LineStoredEnd(view->document, line));
}

void HighlightPiece(TextView* view, const LinePiece& piece, void*) {
    if (piece.kind == PieceKind::kLabel && piece.labelAtRight) {
        // A HebrewRun label is highlighted whole, as far as it fits its
        // column, when the highlight reaches into it.
        const auto label = static_cast<uint32_t>(piece.text - view->document);
        if (view->highlightStart >= label + piece.count || view->highlightEnd <= label)
            return;
        uint32_t fit = 0;
        const int32_t width = FitLabel(view, piece, &fit);
        DrawTextRunColoured(view->surface, piece.mode, piece.text, fit, FittedLabelX(piece, width),
                            piece.y, width, piece.line->height, kBlue, kYellow);
        return;
    }
    if (piece.kind != PieceKind::kRule)
        HighlightSlice(view, piece.mode, piece.text, static_cast<int32_t>(piece.count), piece.x,
                       piece.y);
}

// Draws again, in `textColour` on `background`, the part of the slice of
// `count` stored bytes at `text` drawn at x, y in `mode` that lies between
// document offsets `start` and `end`. A slice that is drawn reversed (a
// HebrewRun under the Reverse option) has the part mirrored to where its
// characters appear.
void MarkSlice(TextView* view, ConversionMode mode, const uint8_t* text, int32_t count, int32_t x,
               int32_t y, int32_t start, int32_t end, Colour textColour, Colour background) {
    Surface* surface = view->surface;
    const uint8_t* slice = text;
    const int32_t sliceCount = count;
    int32_t n = count;
    int32_t skipped = 0;  // characters of the slice before the highlight
    const int32_t k = start - static_cast<int32_t>(text - view->document);
    if (k >= 0) {
        n -= k;
        if (n < 0)
            return;
        skipped = k;
        text += k;
    }
    const int32_t left = end - static_cast<int32_t>(text - view->document);
    if (left < n)
        n = left;
    if (n < 1)
        return;

    int32_t height = 0;
    const int32_t w = RunWidth(surface, mode, text, static_cast<uint32_t>(n), &height);
    int32_t dx = 0;
    if (mode.reverse && mode.letterBase != kBaseLatin) {
        // The slice is drawn reversed: its stored characters from `skipped`
        // on appear that far from its right end.
        dx = RunWidth(surface, mode, slice, static_cast<uint32_t>(sliceCount), nullptr) -
             RunWidth(surface, mode, slice, static_cast<uint32_t>(skipped + n), nullptr);
    } else if (skipped > 0) {
        dx = RunWidth(surface, mode, slice, static_cast<uint32_t>(skipped), nullptr);
    }
    DrawTextRunColoured(surface, mode, text, static_cast<uint32_t>(n), x + dx, y, w, height,
                        textColour, background);
}

// The document offsets [*start, *end) of the selection inside the record
// that holds `text`; false when the selection takes nothing of it.
bool SelectedOffsets(const TextView* view, const uint8_t* text, int32_t* start, int32_t* end) {
    DocumentPosition at{};
    if (!PositionOfOffset(view->document, static_cast<uint32_t>(text - view->document), &at))
        return false;
    DocumentRecord record{};
    if (!FindRecord(view->document, at.record, &record))
        return false;
    uint32_t lo = 0;
    uint32_t hi = 0;
    const DocumentRange range = NormalizeRange(view->document, view->selection);
    if (!StoredBytesInRange(range, at.record, record.textLength, IsHebrewRun(record.attribute), &lo,
                            &hi) ||
        lo == hi)
        return false;
    const auto base = static_cast<int32_t>(record.text - view->document);
    *start = base + static_cast<int32_t>(lo);
    *end = base + static_cast<int32_t>(hi);
    return true;
}

void SelectPiece(TextView* view, const LinePiece& piece, void*) {
    if (piece.kind == PieceKind::kRule || piece.count == 0)
        return;
    int32_t start = 0;
    int32_t end = 0;
    if (!SelectedOffsets(view, piece.text, &start, &end))
        return;
    int32_t x = piece.x;
    if (piece.kind == PieceKind::kLabel) {
        uint32_t fit = 0;
        x = FittedLabelX(piece, FitLabel(view, piece, &fit));
    }
    MarkSlice(view, piece.mode, piece.text, static_cast<int32_t>(piece.count), x, piece.y, start,
              end, kSelectionText, kSelectionBack);
}

// What a walk looks for: the document offset nearest to a point.
struct PointHit {
    int32_t x;
    int32_t y;
    bool found;  // an offset was taken (from a line above, or the line itself)
    bool done;   // the line at y was found
    uint32_t offset;
};

// The stored boundary, 0..count, nearest to x in the slice drawn at left.
uint32_t BoundaryAt(TextView* view, const LinePiece& piece, int32_t left, int32_t x) {
    const bool reversed = piece.mode.reverse && piece.mode.letterBase != kBaseLatin;
    uint32_t visual = 0;  // characters drawn left of x
    int32_t previous = 0;
    for (uint32_t j = 1; j <= piece.count; ++j) {
        // The first j characters as drawn: a stored prefix, or a suffix
        // when the slice is drawn reversed.
        const uint8_t* from = reversed ? piece.text + piece.count - j : piece.text;
        const int32_t width = RunWidth(view->surface, piece.mode, from, j, nullptr);
        if (x < left + (previous + width) / 2)
            break;
        visual = j;
        previous = width;
    }
    return reversed ? piece.count - visual : visual;
}

void HitPiece(TextView* view, const LinePiece& piece, void* context) {
    auto* hit = static_cast<PointHit*>(context);
    if (hit->done || piece.kind == PieceKind::kRule)
        return;
    const LineEntry& line = *piece.line;
    const auto first = static_cast<uint32_t>(piece.text - view->document);
    if (hit->y < piece.y) {
        if (!hit->found) {
            // Above the first visible line: its start.
            hit->found = true;
            hit->offset = first;
        }
        hit->done = true;
        return;
    }
    if (hit->y >= piece.y + line.height) {
        // A line above the point: its end, unless a later line takes it.
        hit->found = true;
        hit->offset = first + piece.count;
        return;
    }
    int32_t left = piece.x;
    if (piece.kind == PieceKind::kLabel) {
        uint32_t fit = 0;
        const int32_t width = FitLabel(view, piece, &fit);
        left = FittedLabelX(piece, width);
        // The label's column takes the points beside it; the slice the rest.
        const bool inColumn = piece.labelAtRight ? hit->x >= piece.x : hit->x < piece.x + line.hang;
        if (!inColumn)
            return;
    }
    hit->found = true;
    hit->offset = first + BoundaryAt(view, piece, left, hit->x);
    hit->done = true;
}

}  // namespace

uint32_t LineStoredEnd(const uint8_t* document, const LineEntry& line) {
    uint32_t end = uint32_t{line.start} + line.length;
    if (line.hang == 0 || IsRuleRecord(line.attribute))
        return end;
    if (IsHebrewRun(line.attribute)) {
        // The label follows the slice in storage and ends the record's text.
        uint32_t length = 0;
        const uint8_t* label = HebrewLabel(document, line, &length);
        return static_cast<uint32_t>(label - document) + length;
    }
    // The slice starts at the label, but its length counts only the text
    // after the label and its spaces.
    const uint8_t* slice = document + line.start;
    const uint32_t word = WordLength(slice);
    end += word + SpacesAt(slice + word);
    return end;
}

int32_t WalkVisibleLines(TextView* view, const LineWalk& walk) {
    if (view == nullptr || view->document == nullptr || view->lines == nullptr)
        return -1;
    Surface* surface = view->surface;
    const FirstLine first = FindFirstVisible(view);

    const bool colour = (walk.fontRequest & kStyleColour) != 0;
    const Colour oldText = colour ? surface->GetTextColor() : 0;
    uint8_t current = IsRuleRecord(first.line->attribute) ? 1 : first.line->attribute;
    SurfaceObject savedFont = SelectStyleFont(view, current | walk.fontRequest);
    if (walk.erase) {
        const int32_t top = walk.bandTop > view->top ? walk.bandTop : view->top;
        const int32_t bottom =
            walk.bandBottom < view->top + view->height ? walk.bandBottom : view->top + view->height;
        if (bottom > top)
            FillViewRect(surface, view->left, top, view->width, bottom - top, kWhiteBrush);
    }

    int32_t rows = 0;
    int32_t y = first.y;
    int32_t remaining = first.remaining;
    for (const LineEntry* line = first.line; line->attribute != 0 && line->height <= remaining;
         ++line) {
        const bool inBand = y < walk.bandBottom && y + line->height > walk.bandTop;
        if (inBand && (walk.wantsLine == nullptr || walk.wantsLine(view, *line))) {
            if (IsRuleRecord(line->attribute)) {
                walk.action(view,
                            LinePiece{PieceKind::kRule, line, nullptr, 0, LineX(*line), y, false,
                                      ConversionMode{kBaseLatin, false}},
                            walk.context);
            } else {
                FollowStyle(StyleFontsOf(view), line->attribute, walk.fontRequest, &current,
                            &savedFont);
                WalkTextLine(view, walk, *line, y);
            }
        }
        const int32_t lineRows = HasGap(line->attribute) ? 2 : 1;
        remaining -= line->height * lineRows;
        y += line->height * lineRows;
        rows += lineRows;
    }

    SelectBack(surface, savedFont);
    if (colour)
        surface->SetTextColor(oldText);
    return rows;
}

void DrawTextRun(Surface* surface, ConversionMode mode, const uint8_t* text, uint32_t count,
                 int32_t x, int32_t y, int32_t width, int32_t height) {
    uint32_t length = 0;
    const char16_t* wide = ToDisplayText(text, &gConversion, count, mode, &length);
    if (wide == nullptr)
        return;
    surface->DrawText(wide, static_cast<int32_t>(length), SurfaceRect{x, y, x + width, y + height},
                      kDrawCentredLine);
}

void DrawTextRunColoured(Surface* surface, ConversionMode mode, const uint8_t* text, uint32_t count,
                         int32_t x, int32_t y, int32_t width, int32_t height, Colour textColour,
                         Colour background) {
    const Colour oldText = surface->SetTextColor(textColour);
    const Colour oldBackground = surface->SetBkColor(background);
    DrawTextRun(surface, mode, text, count, x, y, width, height);
    surface->SetTextColor(oldText);
    surface->SetBkColor(oldBackground);
}

void FillViewRect(Surface* surface, int32_t left, int32_t top, int32_t width, int32_t height,
                  int32_t stockObject) {
    surface->FillRect(SurfaceRect{left, top, left + width, top + height},
                      surface->GetStockObject(stockObject));
}

void DrawFrames(Surface* surface, SurfaceRect* rect, Colour colour, int32_t count) {
    const SurfaceObject pen = surface->CreatePen(kPenSolid, 0, colour);
    const SurfaceObject previous = pen != 0 ? surface->SelectObject(pen) : 0;
    for (int32_t k = 0; k < count; ++k) {
        if (pen != 0)
            surface->Rectangle(rect->left, rect->top, rect->right, rect->bottom);
        ++rect->left;
        ++rect->top;
        --rect->right;
        --rect->bottom;
    }
    if (pen != 0) {
        SelectBack(surface, previous);
        surface->DeleteObject(pen);
    }
}

namespace {

// PaintView within the rows [bandTop, bandBottom) of the view.
int32_t PaintBand(TextView* view, bool erase, int32_t bandTop, int32_t bandBottom) {
    LineWalk paint{kStyleColour, erase, nullptr, PaintPiece, nullptr};
    paint.bandTop = bandTop;
    paint.bandBottom = bandBottom;
    view->rowsDrawn = WalkVisibleLines(view, paint);
    if (view->hasSelection) {
        LineWalk select{0, false, nullptr, SelectPiece, nullptr};
        select.bandTop = bandTop;
        select.bandBottom = bandBottom;
        WalkVisibleLines(view, select);
    }
    if (view->highlightStart == 0 && view->highlightEnd == 0)
        return 0;
    LineWalk highlight{0, false, Highlighted, HighlightPiece, nullptr};
    highlight.bandTop = bandTop;
    highlight.bandBottom = bandBottom;
    WalkVisibleLines(view, highlight);
    return 0;
}

ShownPage PageNow(const TextView* view) {
    return ShownPage{true,
                     view->topRow,
                     view->highlightStart,
                     view->highlightEnd,
                     view->hasSelection,
                     view->selection,
                     view->reverse,
                     view->font.asciiBase};
}

bool SameRange(const DocumentRange& a, const DocumentRange& b) {
    return a.from.record == b.from.record && a.from.offset == b.from.offset &&
           a.to.record == b.to.record && a.to.offset == b.to.offset;
}

// Whether the surface shows the page `view` would draw at `top`, but for
// the top row.
bool ShowsPage(const TextView* view, uint16_t top) {
    const ShownPage& a = view->shown;
    const ShownPage b = PageNow(view);
    return a.valid && a.topRow == top && a.highlightStart == b.highlightStart &&
           a.highlightEnd == b.highlightEnd && a.hasSelection == b.hasSelection &&
           (!a.hasSelection || SameRange(a.selection, b.selection)) && a.reverse == b.reverse &&
           a.asciiBase == b.asciiBase;
}

// The lines a page at the view's topRow draws: [first, end), the first at y.
struct PageLines {
    const LineEntry* first;
    const LineEntry* end;
    int32_t y;
};

PageLines LinesOfPage(TextView* view) {
    const FirstLine first = FindFirstVisible(view);
    const LineEntry* line = first.line;
    int32_t remaining = first.remaining;
    for (; line->attribute != 0 && line->height <= remaining; ++line)
        remaining -= line->height * (HasGap(line->attribute) ? 2 : 1);
    return PageLines{first.line, line, first.y};
}

// The y of `line` on a page of `page`'s lines (which holds it).
int32_t LineY(const PageLines& page, const LineEntry* line) {
    int32_t y = page.y;
    for (const LineEntry* at = page.first; at != line; ++at)
        y += at->height * (HasGap(at->attribute) ? 2 : 1);
    return y;
}

}  // namespace

int32_t PaintView(TextView* view, Background background) {
    if (view == nullptr || view->document == nullptr || view->lines == nullptr)
        return -1;
    // A paint over what the surface holds leaves it showing this page only
    // if it showed this page before.
    const bool whole =
        background == Background::kErase || (view->shown.valid && ShowsPage(view, view->topRow));
    const int32_t result = PaintBand(view, background == Background::kErase, INT32_MIN, INT32_MAX);
    view->shown = PageNow(view);  // topRow as the paint clamped it
    view->shown.valid = whole;
    return result;
}

bool MovePage(TextView* view, uint16_t shownTop) {
    if (view == nullptr || view->document == nullptr || view->lines == nullptr ||
        !ShowsPage(view, shownTop))
        return false;
    const uint16_t top = view->topRow;
    view->topRow = shownTop;
    const PageLines before = LinesOfPage(view);
    view->topRow = top;
    const PageLines after = LinesOfPage(view);
    // The lines both pages draw keep their pixels, moved.
    const LineEntry* first = before.first > after.first ? before.first : after.first;
    const LineEntry* end = before.end < after.end ? before.end : after.end;
    if (first >= end)
        return false;
    const LineEntry* last = end - 1;
    const int32_t keepTop = LineY(after, first);
    const int32_t keepBottom = LineY(after, last) + last->height;
    const int32_t dy = keepTop - LineY(before, first);
    if (!view->surface->MovePixels(
            SurfaceRect{view->left, keepTop - dy, view->left + view->width, keepBottom - dy}, dy))
        return false;
    // Everything else is drawn again: above the kept lines and below them.
    PaintBand(view, true, INT32_MIN, keepTop);
    PaintBand(view, true, keepBottom, INT32_MAX);
    view->shown = PageNow(view);
    return true;
}

int32_t PaintHighlight(TextView* view) {
    if (WalkVisibleLines(view, LineWalk{0, false, Highlighted, HighlightPiece, nullptr}) < 0)
        return -1;
    return 0;
}

void HighlightSlice(TextView* view, ConversionMode mode, const uint8_t* text, int32_t count,
                    int32_t x, int32_t y) {
    MarkSlice(view, mode, text, count, x, y, view->highlightStart, view->highlightEnd, kBlue,
              kYellow);
}

int32_t PaintSelection(TextView* view) {
    if (view == nullptr || view->document == nullptr || view->lines == nullptr)
        return -1;
    if (!view->hasSelection)
        return 0;
    if (WalkVisibleLines(view, LineWalk{0, false, nullptr, SelectPiece, nullptr}) < 0)
        return -1;
    return 0;
}

bool PositionAtPoint(TextView* view, int32_t x, int32_t y, DocumentPosition* out) {
    if (view == nullptr || view->document == nullptr || view->lines == nullptr)
        return false;
    PointHit hit{x, y, false, false, 0};
    WalkVisibleLines(view, LineWalk{0, false, nullptr, HitPiece, &hit});
    if (!hit.found)
        return false;
    return PositionOfOffset(view->document, hit.offset, out);
}

void ShowTitleBanner(TextView* view) {
    if (view == nullptr || view->document == nullptr)
        return;
    view->shown.valid = false;  // the banner lies over the lines
    HeaderField fields[2]{};
    ReadDocumentHeader(view->document, &fields[0], &fields[1]);
    if (fields[0].textLength == 0 && fields[1].textLength == 0)
        return;
    Surface* surface = view->surface;

    const SurfaceObject savedFont = SelectStyleFont(view, kAttrSmall | kStyleColour);
    TextMetrics metrics{};
    if (!surface->GetTextMetrics(&metrics))
        metrics = TextMetrics{};
    const int32_t h = metrics.tmHeight;
    const int32_t rows = fields[0].textLength != 0 && fields[1].textLength != 0 ? 2 : 1;

    int32_t widest = 0;
    for (HeaderField& field : fields) {
        if (field.textLength == 0)
            continue;
        int32_t width = view->width;
        uint32_t count = field.textLength;
        MeasureText(surface, field.text,
                    ModeFor(field.attribute, view->font.asciiBase, false).letterBase, &width,
                    &count);
        field.textLength = count;
        field.measuredWidth = width;
        if (width > widest)
            widest = width;
    }

    int32_t boxWidth = widest + 2 * h + 8;
    if (boxWidth > view->width)
        boxWidth = view->width;
    SurfaceRect box{};
    box.left = view->left + (view->width - boxWidth) / 2;
    box.right = box.left + boxWidth;
    box.top = view->top + view->height - rows * h - 12;
    box.bottom = view->top + view->height - 2;

    DrawFrames(surface, &box, kRed, 2);
    DrawFrames(surface, &box, kWhite, 1);
    DrawFrames(surface, &box, kBlue, 2);
    const SurfaceObject yellow = surface->CreateSolidBrush(kYellow);
    if (yellow != 0) {
        surface->FillRect(box, yellow);
        surface->DeleteObject(yellow);
    }

    const int32_t inner = box.right - box.left;
    for (const HeaderField& field : fields) {
        if (field.textLength == 0)
            continue;
        DrawTextRunColoured(surface, ModeFor(field.attribute, view->font.asciiBase, view->reverse),
                            field.text, field.textLength,
                            box.left + (inner - field.measuredWidth) / 2, box.top,
                            field.measuredWidth, h, kRed, kYellow);
        box.top += h;
    }
    SelectBack(surface, savedFont);
}

}  // namespace tav
