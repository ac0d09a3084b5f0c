#include "outline/outline_keys.h"

#include "outline/outline_expansion.h"
#include "outline/outline_paint.h"
#include "platform/alloc.h"
#include "platform/messages.h"
#include "store/display_text.h"

namespace tav {
namespace {

// Whether entry `i` is the first line of its record.
bool StartsRecord(const OutlineView& view, uint32_t i) {
    return i == 0 || view.entries[i - 1].id != view.entries[i].id;
}

// The first line of the record entry `i` belongs to.
uint32_t RecordStart(const OutlineView& view, uint32_t i) {
    while (!StartsRecord(view, i))
        --i;
    return i;
}

// The shown record starts, in order: the next after `from` (or before it).
int32_t NextShownRecord(const OutlineView& view, int32_t from, int32_t step) {
    for (int32_t i = from + step; i >= 0 && i < view.entryCount; i += step) {
        const auto u = static_cast<uint32_t>(i);
        if (IsShown(view.entries[u]) && StartsRecord(view, u))
            return i;
    }
    return -1;
}

// The shown line `index` is, counted among shown lines.
int32_t ShownOrdinal(const OutlineView& view, uint32_t index) {
    int32_t ordinal = 0;
    for (uint32_t i = 0; i < index; ++i)
        if (IsShown(view.entries[i]))
            ++ordinal;
    return ordinal;
}

// The record start of the shown line at ordinal `ordinal` (clamped).
uint32_t RecordAtOrdinal(const OutlineView& view, int32_t ordinal) {
    int32_t seen = 0;
    uint32_t last = 0;
    for (uint32_t i = 0; i < view.entryCount; ++i) {
        if (!IsShown(view.entries[i]))
            continue;
        last = i;
        if (seen++ >= ordinal)
            break;
    }
    return RecordStart(view, last);
}

// The nearest record before entry `index` that is shallower: its group.
int32_t ParentOf(const OutlineView& view, uint32_t index) {
    const int32_t indent = EntryIndent(view, view.entries[index]);
    for (uint32_t q = index; q-- > 0;) {
        if (EntryIndent(view, view.entries[q]) < indent)
            return static_cast<int32_t>(RecordStart(view, q));
    }
    return -1;
}

// The lines of a page: as many as were painted, or before the first paint
// as many of the first line's height as the view holds.
int32_t PageLines(const OutlineView& view) {
    int32_t page = view.paintedCount;
    if (page <= 0 && view.entries[0].height > 0)
        page = view.height / view.entries[0].height;
    return page > 0 ? page : 1;
}

// Scrolls the view the least that shows every line of the record at `index`.
void FollowSelection(OutlineView* view, uint32_t index) {
    const int32_t first = ShownOrdinal(*view, index);
    int32_t lines = 0;
    for (uint32_t i = index; i < view->entryCount && view->entries[i].id == view->entries[index].id;
         ++i)
        if (IsShown(view->entries[i]))
            ++lines;
    const int32_t page = PageLines(*view);
    int32_t top = view->topLine;
    if (first < top)
        top = first;
    else if (first + lines > top + page)
        top = first + lines - page;
    if (top > view->lastTopLine)
        top = view->lastTopLine;
    if (top < 0)
        top = 0;
    view->topLine = static_cast<uint16_t>(top);
}

void Forget(OutlineView* view) {
    view->typedLength = 0;
}

// Opens (open true) or closes the selected group; closing a lesson or an
// open group's member selects its group instead, so the selection stays shown.
void OpenOrClose(OutlineView* view, bool open) {
    const int32_t selected = SelectedOutlineEntry(view);
    if (selected < 0)
        return;
    const auto index = static_cast<uint32_t>(selected);
    const OutlineEntry& entry = view->entries[index];
    if (IsGroup(entry) && IsExpanded(entry) != open) {
        ToggleOutlineGroup(view, index);
        SelectOutlineEntry(view, index);
        return;
    }
    if (open && IsGroup(entry)) {
        // Already open: to its first member.
        const int32_t member = NextShownRecord(*view, selected, 1);
        if (member >= 0 && ParentOf(*view, static_cast<uint32_t>(member)) == selected)
            SelectOutlineEntry(view, static_cast<uint32_t>(member));
        return;
    }
    if (!open) {
        const int32_t parent = ParentOf(*view, index);
        if (parent >= 0)
            SelectOutlineEntry(view, static_cast<uint32_t>(parent));
    }
}

// The first record from the one after the selection on (wrapping) whose
// number is `number` (a lesson) or whose name starts with the typed text.
int32_t FindTyped(OutlineView* view, bool byNumber, uint32_t number) {
    const int32_t n = view->entryCount;
    const int32_t selected = SelectedOutlineEntry(view);
    // A number names one lesson: the first entry of it. A name goes on
    // from the selection, so typing it again finds the next.
    const int32_t from = byNumber || selected < 0 ? 0 : selected;
    for (int32_t k = 0; k < n; ++k) {
        const auto i = static_cast<uint32_t>((from + k) % n);
        const OutlineEntry& entry = view->entries[i];
        if (!StartsRecord(*view, i))
            continue;
        if (byNumber) {
            if (!IsGroup(entry) && (entry.id & kIndexNumber) == number)
                return static_cast<int32_t>(i);
            continue;
        }
        // The record's whole text in reading order: every line of it.
        uint32_t length = 0;
        for (uint32_t j = i; j < view->entryCount && view->entries[j].id == entry.id; ++j)
            length += view->entries[j].length;
        if (length < view->typedLength)
            continue;
        Owned<char16_t> text(ToDisplayText(view->document.bytes + entry.start, nullptr, length,
                                           ConversionMode{kBaseUnicode, true}));
        if (text == nullptr)
            return -1;
        bool match = true;
        for (uint32_t t = 0; t < view->typedLength && match; ++t) {
            char16_t a = text.get()[t];
            char16_t b = view->typed[t];
            if (a >= u'A' && a <= u'Z')
                a = static_cast<char16_t>(a - u'A' + u'a');
            if (b >= u'A' && b <= u'Z')
                b = static_cast<char16_t>(b - u'A' + u'a');
            match = a == b;
        }
        if (match)
            return static_cast<int32_t>(i);
    }
    return -1;
}

// Selects what the typed text names; false when nothing does.
bool JumpToTyped(OutlineView* view) {
    bool digits = true;
    uint32_t number = 0;
    for (uint32_t t = 0; t < view->typedLength; ++t) {
        const char16_t c = view->typed[t];
        digits = digits && c >= u'0' && c <= u'9';
        if (digits)
            number = number * 10 + static_cast<uint32_t>(c - u'0');
    }
    if (digits)
        return number <= kIndexNumber && SelectOutlineLesson(view, static_cast<uint16_t>(number));
    const int32_t found = FindTyped(view, false, 0);
    if (found < 0)
        return false;
    RevealOutlineEntry(view, static_cast<uint32_t>(found));
    SelectOutlineEntry(view, static_cast<uint32_t>(found));
    return true;
}

}  // namespace

int32_t SelectedOutlineEntry(const OutlineView* view) {
    if (!HasTable(view) || view->selected == 0)
        return -1;
    for (uint32_t i = 0; i < view->entryCount; ++i) {
        if (view->entries[i].start == view->selected)
            return IsShown(view->entries[i]) ? static_cast<int32_t>(i) : -1;
    }
    return -1;
}

void SelectOutlineEntry(OutlineView* view, uint32_t index) {
    if (!HasTable(view) || index >= view->entryCount || !IsShown(view->entries[index]))
        return;
    index = RecordStart(*view, index);
    view->selected = view->entries[index].start;
    FollowSelection(view, index);
    PaintOutline(view);
}

bool SelectOutlineLesson(OutlineView* view, uint16_t lesson) {
    if (!HasTable(view) || lesson == 0)
        return false;
    RevealLesson(view, lesson);
    uint32_t e = 0;
    while (e < view->entryCount &&
           !((view->entries[e].id & kIndexNumber) == lesson && !IsGroup(view->entries[e])))
        ++e;
    if (e == view->entryCount || !IsShown(view->entries[e]))
        return false;
    // Every group around it open, the outermost first, so that its
    // neighbours show as well.
    uint32_t chain[16];
    uint32_t depth = 0;
    for (int32_t p = ParentOf(*view, e); p >= 0 && depth < 16;
         p = ParentOf(*view, static_cast<uint32_t>(p)))
        chain[depth++] = static_cast<uint32_t>(p);
    while (depth-- > 0) {
        if (IsGroup(view->entries[chain[depth]]) && !IsExpanded(view->entries[chain[depth]]))
            ToggleOutlineGroup(view, chain[depth]);
    }
    SelectOutlineEntry(view, e);
    return true;
}

int32_t OutlineKey(OutlineView* view, uint32_t key) {
    if (!HasTable(view))
        return kOutlineKeyUnused;
    Forget(view);
    int32_t selected = SelectedOutlineEntry(view);
    // A page on keeps the line the selection leaves in sight.
    const int32_t page = PageLines(*view) > 1 ? PageLines(*view) - 1 : 1;
    int32_t target = -1;
    switch (key) {
        case kVkUp:
        case kVkDown:
            if (selected < 0) {
                // The first key selects the top line shown.
                if (view->shownCount != 0)
                    target = static_cast<int32_t>(RecordAtOrdinal(*view, view->topLine));
            } else {
                target = NextShownRecord(*view, selected, key == kVkDown ? 1 : -1);
            }
            break;
        case kVkHome:
            target = NextShownRecord(*view, -1, 1);
            break;
        case kVkEnd:
            target = NextShownRecord(*view, view->entryCount, -1);
            break;
        case kVkPrior:
        case kVkNext: {
            const int32_t at =
                selected < 0 ? view->topLine : ShownOrdinal(*view, static_cast<uint32_t>(selected));
            const int32_t ordinal = key == kVkNext ? at + page : (at > page ? at - page : 0);
            target = static_cast<int32_t>(RecordAtOrdinal(*view, ordinal));
            break;
        }
        case kVkRight:
        case kVkLeft:
            OpenOrClose(view, key == kVkRight);
            return kOutlineKeyDone;
        case kVkReturn:
            if (selected < 0)
                return kOutlineKeyDone;
            if (!IsGroup(view->entries[selected]) &&
                (view->entries[selected].id & kIndexLesson) != 0)
                return view->entries[selected].id & kIndexNumber;
            if (IsGroup(view->entries[selected])) {
                ToggleOutlineGroup(view, static_cast<uint32_t>(selected));
                SelectOutlineEntry(view, static_cast<uint32_t>(selected));
            }
            return kOutlineKeyDone;
        default:
            return kOutlineKeyUnused;
    }
    if (target >= 0)
        SelectOutlineEntry(view, static_cast<uint32_t>(target));
    return kOutlineKeyDone;
}

int32_t ListOutlineItems(const OutlineView* view, OutlineItem* out, int32_t capacity) {
    if (!HasTable(view))
        return 0;
    // Where the shown lines stand: painting's walk from the first line drawn.
    const uint32_t start = FirstDrawnEntry(view);
    int32_t y = view->top;
    int32_t space = view->height;
    bool full = false;
    int32_t count = 0;
    for (uint32_t i = 0; i < view->entryCount; ++i) {
        const OutlineEntry& entry = view->entries[i];
        int32_t top = 0, height = 0;
        if (i >= start && !full) {
            if (entry.height > space) {
                full = true;
            } else if (IsShown(entry)) {
                top = y;
                height = entry.height;
                y += entry.height;
                space -= entry.height;
            }
        }
        if (!IsShown(entry))
            continue;
        if (!StartsRecord(*view, i))
            continue;
        if (count < capacity) {
            OutlineItem& item = out[count];
            item.entry = i;
            item.record = entry.start;
            item.number = NumberOf(entry);
            item.group = IsGroup(entry);
            item.expanded = IsExpanded(entry);
            item.selected = view->selected != 0 && entry.start == view->selected;
            item.left = EntryX(entry);
            item.top = top;
            item.width = entry.width;
            item.height = height;
        }
        ++count;
    }
    return count;
}

int32_t OutlineItemTitle(const OutlineView* view, uint32_t entry, char16_t* out, int32_t capacity) {
    if (!HasTable(view) || entry >= view->entryCount || !StartsRecord(*view, entry))
        return kMissing;
    // The record's lines are ranges of its stored text: from the lowest start
    // to the furthest end, whatever order the lines keep them in.
    uint32_t first = view->entries[entry].start;
    uint32_t end = first + view->entries[entry].length;
    for (uint32_t j = entry; j < view->entryCount && view->entries[j].id == view->entries[entry].id;
         ++j) {
        if (view->entries[j].start < first)
            first = view->entries[j].start;
        if (view->entries[j].start + view->entries[j].length > end)
            end = view->entries[j].start + view->entries[j].length;
    }
    uint32_t converted = 0;
    Owned<char16_t> text(ToDisplayText(view->document.bytes + first, nullptr, end - first,
                                       ConversionMode{kBaseUnicode, true}, &converted));
    if (text == nullptr)
        return kNoMemory;
    const auto length = static_cast<int32_t>(converted);
    if (capacity > 0) {
        const int32_t copied = length < capacity ? length : capacity - 1;
        for (int32_t k = 0; k < copied; ++k)
            out[k] = text.get()[k];
        out[copied] = 0;
    }
    return length;
}

int32_t OutlineTyped(OutlineView* view, char16_t c) {
    if (!HasTable(view))
        return kOutlineKeyUnused;
    if (c == u'+' || c == u'-') {
        Forget(view);
        OpenOrClose(view, c == u'+');
        return kOutlineKeyDone;
    }
    if (c <= u' ' || c == 0x7F) {
        Forget(view);
        return kOutlineKeyUnused;
    }
    // Added to what was typed; if that names nothing, a new start.
    if (view->typedLength < sizeof view->typed / sizeof view->typed[0]) {
        view->typed[view->typedLength++] = c;
        if (JumpToTyped(view))
            return kOutlineKeyDone;
    }
    view->typed[0] = c;
    view->typedLength = 1;
    if (!JumpToTyped(view))
        Forget(view);
    return kOutlineKeyDone;
}

}  // namespace tav
