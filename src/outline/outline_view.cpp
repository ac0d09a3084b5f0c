#include "outline/outline_view.h"

#include "platform/alloc.h"
#include "store/document.h"
#include "view/layout.h"
#include "view/line_table.h"

namespace tav {
namespace {

constexpr uint16_t kTableStep = 128;

// The state of one layout pass.
struct Pass {
    OutlineView* view;
    const uint8_t* document;
    SurfaceObject savedFont;  // what the surface had selected before the layout
    uint8_t style;            // StyleCode of the selected font
    int32_t lineHeight;       // its tmHeight
    uint32_t lines;
};

// False when no memory was left for the font: lines measured in another
// font would be wrong.
bool SelectStyle(Pass* pass, uint8_t style) {
    bool noMemory = false;
    FollowStyle(StyleFontsOf(pass->view), style, 0, &pass->style, &pass->savedFont, &noMemory);
    TextMetrics metrics{};
    if (!pass->view->surface->GetTextMetrics(&metrics))
        metrics = TextMetrics{};
    pass->lineHeight = metrics.tmHeight;
    return !noMemory;
}

// The width (out) of the first `count` bytes of `text` (count in/out: how
// many fit within `maxWidth`). False when the text could not be measured
// for lack of memory.
bool Fit(const OutlineView* view, const uint8_t* text, int32_t maxWidth, uint32_t* count,
         int32_t* width) {
    *width = maxWidth;
    return MeasureText(view->surface, text, view->font.asciiBase, width, count);
}

// Breaks one record into lines. Returns false when memory ran out.
bool LayRecord(Pass* pass, const IndexRecord& record) {
    OutlineView* view = pass->view;
    int32_t indent = record.level * kOutlineLevelIndent;
    if (indent >= view->width)
        indent = 0;
    if (StyleCode(record.attribute) != pass->style &&
        !SelectStyle(pass, StyleCode(record.attribute)))
        return false;

    // The text is stored in display order: broken in reading order, on a
    // reversed copy whose first byte is the last one stored.
    const uint32_t n = record.textLength;
    const uint8_t* stored = pass->document + record.textOffset;
    Owned<uint8_t> reversed(AllocArray<uint8_t>(size_t{n} + 1));
    if (reversed == nullptr)
        return false;
    const uint8_t* r = reversed.get();
    for (uint32_t k = 0; k < n; ++k)
        reversed.get()[k] = stored[n - 1 - k];
    reversed.get()[n] = 0;

    const int32_t maxWidth = view->width - indent;
    uint32_t s = 0;
    while (true) {
        while (r[s] == ' ')
            ++s;
        if (r[s] == 0)
            return true;
        if (!GrowLineTable(&view->entries, &view->capacity, pass->lines, kTableStep))
            return false;
        uint32_t k = n - s;
        int32_t w = 0;
        if (!Fit(view, r + s, maxWidth, &k, &w))
            return false;
        if (r[s + k] != 0 && r[s + k] != ' ') {
            // The fit ends inside a word: end the line at the last space
            // before it, or cut the word when it has none.
            for (uint32_t j = k; j-- > 1;) {
                if (r[s + j] == ' ') {
                    k = j;
                    if (!Fit(view, r + s, INT32_MAX, &k, &w))
                        return false;
                    break;
                }
            }
        }
        if (k == 0) {
            // Not one byte fits the width left at this level: take one
            // anyway, so every line moves on and the layout ends.
            k = 1;
            if (!Fit(view, r + s, INT32_MAX, &k, &w))
                return false;
            k = 1;
        }
        view->entries[pass->lines] =
            OutlineEntry{static_cast<uint16_t>(record.textOffset + n - s - k),
                         static_cast<uint16_t>(k),
                         static_cast<uint16_t>(view->left + view->width - indent - w),
                         static_cast<uint16_t>(w),
                         static_cast<uint16_t>(pass->lineHeight),
                         record.id,
                         record.attribute};
        if ((record.attribute & kIndexShown) != 0)
            ++view->shownCount;
        ++pass->lines;
        s += k;
    }
}

}  // namespace

StyleFonts StyleFontsOf(OutlineView* view) {
    return StyleFonts{view->surface, &view->font, &view->fontCache};
}

OutlineView* CreateOutlineView(Surface* surface, const SurfaceRect& rect, const FontSpec& font,
                               uint16_t capacity) {
    if (surface == nullptr)
        return nullptr;
    auto* view = static_cast<OutlineView*>(Alloc(sizeof(OutlineView)));
    if (view == nullptr)
        return nullptr;
    *view = OutlineView{};
    view->surface = surface;
    view->font = font;
    view->left = rect.left;
    view->top = rect.top;
    view->width = rect.right - rect.left;
    view->height = rect.bottom - rect.top;
    if (capacity != 0) {
        view->entries = AllocArray<OutlineEntry>(size_t{capacity} + 1);
        if (view->entries == nullptr) {
            Free(view);
            return nullptr;
        }
        view->entries[0] = OutlineEntry{};
        view->capacity = capacity;
    }
    return view;
}

int32_t LayoutOutline(OutlineView* view, IndexDocument document) {
    if (view == nullptr)
        return kMissing;
    if (document.bytes == nullptr)
        return kNoDocument;
    // Refused before anything changes: an empty first record, and anything
    // that cannot be walked to its end record inside its own bytes within
    // the 16-bit offsets.
    IndexRecord first{};
    if (ReadIndexRecord(document.bytes, document.size, 0, &first) != kIndexRecordRead ||
        first.textLength == 0)
        return kMalformed;
    const int32_t length = IndexRecordsLength(document.bytes, document.size);
    if (length < 0 || static_cast<uint32_t>(length) + kIndexEndRecordSize > kMaxIndexDocument)
        return kMalformed;

    view->shownCount = 0;
    view->lastTopLine = 0;
    if (view->entries == nullptr || view->capacity == 0) {
        Free(view->entries);
        view->capacity = 0;
        view->entries = AllocArray<OutlineEntry>(size_t{kTableStep} + 1);
        if (view->entries == nullptr) {
            view->entryCount = 0;
            return kNoMemory;
        }
        view->capacity = kTableStep;
    }

    Pass pass{};
    pass.view = view;
    pass.document = document.bytes;
    pass.style = 0;
    bool ok = SelectStyle(&pass, 1);
    IndexRecord record{};
    for (uint32_t offset = 0;
         ok && ReadIndexRecord(document.bytes, document.size, offset, &record) == kIndexRecordRead;
         offset = record.next)
        ok = LayRecord(&pass, record);

    if (pass.savedFont != 0)
        view->surface->SelectObject(pass.savedFont);
    if (!ok) {
        // The lines laid out so far belong to a document the view may not
        // keep: it shows nothing rather than lines of another document.
        view->entries[0] = OutlineEntry{};
        view->entryCount = 0;
        view->shownCount = 0;
        return kNoMemory;
    }
    view->entries[pass.lines] = OutlineEntry{};
    view->entryCount = static_cast<uint16_t>(pass.lines);
    if (view->document.bytes != document.bytes)
        Free(view->document.bytes);
    view->document = document;
    UpdateOutlineLastTop(view);
    return 0;
}

int32_t SetOutlineSize(OutlineView* view, int32_t width, int32_t height) {
    if (view == nullptr)
        return kMissing;
    view->width = width;
    view->height = height;
    return LayoutOutline(view, view->document);
}

int32_t UpdateOutlineLastTop(OutlineView* view) {
    if (view == nullptr || view->entries == nullptr || view->shownCount == 0 ||
        view->entryCount == 0)
        return -1;
    int32_t space = static_cast<int16_t>(view->height);
    uint32_t fitted = 0;
    for (uint32_t i = view->entryCount; i-- > 0;) {
        const OutlineEntry& entry = view->entries[i];
        if (entry.height > space)
            break;
        if ((entry.attribute & kIndexShown) != 0) {
            space -= entry.height;
            ++fitted;
        }
    }
    view->lastTopLine = static_cast<uint16_t>(view->shownCount - fitted);
    return view->lastTopLine;
}

void DestroyOutlineView(OutlineView* view) {
    if (view == nullptr)
        return;
    Free(view->document.bytes);
    Free(view->entries);
    ReleaseFontCache(view->surface, &view->fontCache);
    Free(view);
}

}  // namespace tav
