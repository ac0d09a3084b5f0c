#include "view/layout.h"

#include "platform/alloc.h"
#include "store/display_text.h"
#include "store/document.h"
#include "view/line_table.h"
#include "view/paint.h"

namespace tav {

namespace {

constexpr uint16_t kTableStep = 128;
// Lines and rows are counted in 16 bits; a layout that would need more stops.
constexpr uint32_t kMaxRows = 0xFFFF;

// Makes sure line `i` and the terminating entry after it fit the table.
bool EnsureRoom(TextView* view, uint32_t i) {
    return GrowLineTable(&view->lines, &view->capacity, i, kTableStep);
}

int32_t ComputeLastTopRow(const TextView* view) {
    if (view->rowCount == 0 || view->lineCount == 0)
        return 0;
    int32_t remaining = static_cast<int16_t>(view->height);
    int32_t k = 0;
    for (int32_t j = view->lineCount - 1; j >= 0; --j) {
        const LineEntry& line = view->lines[j];
        if (line.height > remaining)
            break;
        remaining -= line.height;
        ++k;
        if (HasGap(line.attribute)) {
            remaining -= line.height;
            ++k;
        }
    }
    if (remaining < 0)
        --k;  // the gap row below a line fitted, the line itself did not
    return view->rowCount - k;
}

// The state of one layout pass.
struct Pass {
    TextView* view;
    const uint8_t* document;
    SurfaceObject savedFont;  // what the surface had selected before the layout
    uint8_t current;          // attribute whose font is selected
    int32_t lineHeight;       // tmHeight of the selected font
    int32_t maxCharWidth;     // tmMaxCharWidth of the selected font
    uint16_t indent;          // the running indent X
    uint8_t previousParameter;
    uint32_t lines;  // i
    uint32_t gaps;   // gap rows so far
};

// False when no memory was left for the font: lines measured in another
// font would be wrong.
bool SelectFont(Pass* pass, uint8_t attribute) {
    bool noMemory = false;
    const SurfaceObject previous = SelectStyleFont(pass->view, attribute, &noMemory);
    // Keep the first font we replaced: that is the one the caller had.
    if (pass->savedFont == 0)
        pass->savedFont = previous;
    TextMetrics metrics{};
    if (!pass->view->surface->GetTextMetrics(&metrics))
        metrics = TextMetrics{};
    pass->lineHeight = metrics.tmHeight;
    pass->maxCharWidth = metrics.tmMaxCharWidth;
    return !noMemory;
}

// Room for one more line and, perhaps, its gap row.
bool RoomForLine(Pass* pass) {
    if (pass->lines + pass->gaps + 2 > kMaxRows)
        return false;
    return EnsureRoom(pass->view, pass->lines);
}

int32_t AlignedX(const TextView* view, uint8_t attribute, int32_t indent, int32_t hang,
                 int32_t width) {
    switch (Alignment(attribute)) {
        case kAlignRight:
            return view->left + view->width - (indent + hang) - width;
        case kAlignCentre:
            return view->left + indent + (view->width - (indent + hang) - width) / 2;
        default:
            return view->left + indent + hang;
    }
}

bool LayRule(Pass* pass, const DocumentRecord& record) {
    if (record.parameter == 0)
        return true;
    if (!RoomForLine(pass))
        return false;
    TextView* view = pass->view;
    const int32_t w = RuleWidthPixels(record.parameter, view->width);
    int32_t x = view->left;
    if (Alignment(record.attribute) == kAlignRight)
        x = view->left + view->width - w;
    else if (Alignment(record.attribute) == kAlignCentre)
        x = view->left + (view->width - w) / 2;
    view->lines[pass->lines] = LineEntry{static_cast<uint16_t>(record.text - pass->document),
                                         0,
                                         static_cast<uint16_t>(x),
                                         0,
                                         static_cast<uint16_t>(w),
                                         static_cast<uint16_t>(pass->lineHeight),
                                         record.attribute};
    if (HasGap(record.attribute))
        ++pass->gaps;
    ++pass->lines;
    return true;
}

// Bytes from `from` spanned by the word there and the spaces after it: a
// hanging paragraph's label in the column of its own.
uint32_t LabelSpan(const uint8_t* text, uint32_t from, uint32_t end) {
    uint32_t at = from;
    while (at < end && text[at] != ' ')
        ++at;
    while (at < end && text[at] == ' ')
        ++at;
    return at - from;
}

// When the `fit` bytes at `measured` end inside a word, the fit that ends at
// the nearest space before it (the line ends before the space) or after the
// nearest hyphen (the line keeps it), looking at positions fit - 1 down to 1;
// 0 when there is neither and the word is cut where the width ends.
uint32_t BackUpToBreak(const uint8_t* measured, uint32_t fit) {
    for (uint32_t at = fit; at-- > 1;) {
        if (measured[at] == ' ')
            return at;
        if (measured[at] == '-')
            return at + 1;
    }
    return 0;
}

// Breaks the text record into lines. `level` is the HangingLevel left after
// the continuation rule. Returns false when memory or the 16-bit counts ran out.
bool LayText(Pass* pass, const DocumentRecord& record, uint8_t level) {
    TextView* view = pass->view;
    const uint8_t attribute = record.attribute;
    if (StyleCode(attribute ^ pass->current) != 0 && !SelectFont(pass, attribute))
        return false;
    pass->current = attribute;

    const uint32_t length = record.textLength;
    int32_t hang = level != 0 ? pass->maxCharWidth * (level + 1) / 2 : 0;
    const bool hebrew = IsHebrewRun(attribute);
    const int32_t letterBase = hebrew ? view->font.asciiBase : kBaseLatin;
    const uint16_t textOffset = static_cast<uint16_t>(record.text - pass->document);

    // A HebrewRun is stored in display order and broken in reading order: on
    // a reversed copy.
    Owned<uint8_t> reversed;
    const uint8_t* text = record.text;
    if (hebrew) {
        reversed.reset(AllocArray<uint8_t>(size_t{length} + 1));
        if (reversed == nullptr)
            return false;
        for (uint32_t k = 0; k < length; ++k)
            reversed.get()[k] = record.text[length - 1 - k];
        reversed.get()[length] = 0;
        text = reversed.get();
    }

    if (pass->indent >= view->width)
        pass->indent = 0;

    // The text is converted once and each line measures its piece of it: a
    // conversion per line would cost the rest of the paragraph every time.
    const char16_t* wide = nullptr;
    Surface* const surface = view->surface;
    uint32_t position = 0;
    uint32_t remaining = length;
    while (true) {
        while (position < length && text[position] == ' ') {
            ++position;
            --remaining;
        }
        if (position >= length)
            return true;
        if (!RoomForLine(pass))
            return false;
        if (wide == nullptr) {
            wide = ToDisplayText(text, &gConversion, length, ConversionMode{letterBase, false});
            if (wide == nullptr)
                return false;
        }

        int32_t available = view->width - pass->indent;
        const uint32_t labelSpan = hang != 0 ? LabelSpan(text, position, length) : 0;
        if (hang != 0)
            available -= hang;
        if (available < 0)
            available = 0;

        const uint32_t measuredAt = position + labelSpan;
        const uint8_t* measured = text + measuredAt;
        const char16_t* measuredWide = wide + measuredAt;
        int32_t fit = 0;
        if (!surface->GetTextExtentExPoint(measuredWide,
                                           static_cast<int32_t>(remaining - labelSpan), available,
                                           &fit, nullptr))
            fit = 0;
        // A fit that ends inside a word backs up to the break before it.
        // Every shorter piece of a piece that fits fits too, so the fit
        // needs no measuring again: only the width of what the line keeps.
        if (measuredAt + static_cast<uint32_t>(fit) < length && measured[fit] != ' ') {
            const uint32_t atBreak = BackUpToBreak(measured, static_cast<uint32_t>(fit));
            if (atBreak != 0)
                fit = static_cast<int32_t>(atBreak);
        }
        TextSize size{};
        if (!surface->GetTextExtentExPoint(measuredWide, fit, available, nullptr, &size))
            size = TextSize{};
        int32_t fitWidth = size.cx;
        if (fit == 0 && labelSpan == 0) {
            // Not even one character fits: take one anyway, so the layout moves on.
            TextSize one{};
            if (!surface->GetTextExtentExPoint(measuredWide, 1, INT32_MAX, nullptr, &one))
                one = TextSize{};
            fit = 1;
            fitWidth = one.cx;
        }

        // A HebrewRun line is the stored range of the fitted reversed bytes.
        const uint16_t start = hebrew
                                   ? static_cast<uint16_t>(textOffset + length - measuredAt - fit)
                                   : static_cast<uint16_t>(textOffset + position);
        const int32_t x = AlignedX(view, attribute, pass->indent, hang, fitWidth);
        pass->indent = static_cast<uint16_t>(pass->indent + hang);

        const uint32_t consumed = labelSpan + fit;
        uint8_t lineAttribute = attribute & 0x7F;
        if (consumed == remaining) {
            lineAttribute = attribute;
            if (HasGap(attribute))
                ++pass->gaps;
        }
        view->lines[pass->lines] = LineEntry{start,
                                             static_cast<uint16_t>(fit),
                                             static_cast<uint16_t>(x),
                                             static_cast<uint16_t>(hang),
                                             static_cast<uint16_t>(fitWidth),
                                             static_cast<uint16_t>(pass->lineHeight),
                                             lineAttribute};
        position += consumed;
        remaining -= consumed;
        ++pass->lines;
        hang = 0;
        if (position >= length)
            return true;
    }
}

}  // namespace

bool MeasureText(Surface* surface, const uint8_t* text, int32_t letterBase, int32_t* width,
                 uint32_t* count) {
    // Widths are always those of the unreversed text.
    uint32_t length = 0;
    const char16_t* wide =
        ToDisplayText(text, &gConversion, *count, ConversionMode{letterBase, false}, &length);
    if (wide == nullptr) {
        *count = 0;
        *width = 0;
        return false;
    }
    int32_t fit = 0;
    if (!surface->GetTextExtentExPoint(wide, static_cast<int32_t>(length), *width, &fit, nullptr))
        fit = 0;
    TextSize size{};
    int32_t again = 0;
    if (!surface->GetTextExtentExPoint(wide, fit, *width, &again, &size))
        size = TextSize{};
    *count = static_cast<uint32_t>(fit);
    *width = size.cx;
    return true;
}

bool CanLayOutDocument(const uint8_t* document) {
    DocumentRecord first{};
    return ReadRecord(document, &first) && (first.textLength != 0 || IsRuleRecord(first.attribute));
}

int32_t LayoutDocument(TextView* view, uint8_t* document, PreviousDocument previous) {
    if (view == nullptr)
        return kMissing;
    view->highlightStart = 0;
    view->highlightEnd = 0;
    view->shown.valid = false;  // other lines, or the same lines elsewhere

    // A refused document leaves the view's lines and rows as they were, so
    // it goes on paging what it shows.
    if (document != nullptr && !CanLayOutDocument(document))
        return kMalformed;
    view->rowCount = 0;
    view->lastTopRow = 0;

    if (document == nullptr) {
        if (previous == PreviousDocument::kRelease) {
            Free(view->document);
            view->document = nullptr;
        }
        return kNoDocument;
    }

    if (view->document != document)
        view->hasSelection = false;  // a selection belongs to its document
    if (previous == PreviousDocument::kRelease && view->document != document) {
        Free(view->document);
        view->document = nullptr;
    }

    if (view->lines == nullptr || view->capacity == 0) {
        Free(view->lines);
        view->capacity = 0;
        view->lines = AllocArray<LineEntry>(size_t{kTableStep} + 1);
        if (view->lines == nullptr)
            return kNoMemory;
        view->capacity = kTableStep;
    }

    Pass pass{};
    pass.view = view;
    pass.document = document;
    bool ok = SelectFont(&pass, 1);
    pass.current = 1;

    DocumentRecord record{};
    for (const uint8_t* at = document; ok && ReadRecord(at, &record); at = record.next) {
        uint8_t level = HangingLevel(record.parameter);
        const uint8_t indentBits = Indent(record.parameter);
        if (level != 0 && record.text[0] == ' ' && pass.lines > 0) {
            // A continuation keeps the indentation the paragraph before ended
            // with, shifted by the change of its own indent bits.
            const uint8_t previousBits = Indent(pass.previousParameter);
            if (indentBits != previousBits)
                pass.indent = static_cast<uint16_t>(pass.indent + indentBits - previousBits);
            level = 0;
        } else {
            pass.indent = IsRuleRecord(record.attribute) ? record.parameter : indentBits;
        }
        pass.previousParameter = record.parameter;

        if (IsRuleRecord(record.attribute))
            ok = LayRule(&pass, record);
        else
            ok = LayText(&pass, record, level);
    }

    view->lines[pass.lines] = LineEntry{};
    if (!ok) {
        view->surface->SelectObject(pass.savedFont);
        return kNoMemory;
    }

    view->lineCount = static_cast<uint16_t>(pass.lines);
    uint32_t rows = pass.lines + pass.gaps;
    if (pass.lines > 0 && HasGap(view->lines[pass.lines - 1].attribute)) {
        view->lines[pass.lines - 1].attribute &= 0x7F;
        --rows;  // the document never ends with a gap
    }
    view->rowCount = static_cast<uint16_t>(rows);
    if (view->document != document)
        Free(view->document);
    view->document = document;
    view->lastTopRow = static_cast<uint16_t>(ComputeLastTopRow(view));
    view->surface->SelectObject(pass.savedFont);
    return 0;
}

int32_t TopLineForOffset(TextView* view, uint16_t offset) {
    if (view == nullptr || view->lines == nullptr || view->document == nullptr)
        return 0;
    uint32_t rows = 0;
    for (const LineEntry* line = view->lines; line->attribute != 0; ++line) {
        if (line->start <= offset && offset <= LineStoredEnd(view->document, *line)) {
            view->topRow = static_cast<uint16_t>(rows < view->lastTopRow ? rows : view->lastTopRow);
            return 1;
        }
        rows += HasGap(line->attribute) ? 2 : 1;
    }
    return 0;
}

}  // namespace tav
