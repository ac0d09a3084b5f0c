#include "outline/outline_expansion.h"

#include "outline/outline_paint.h"
#include "platform/alloc.h"

namespace tav {
namespace {

void Show(OutlineView* view, OutlineEntry* entry) {
    if (!IsShown(*entry)) {
        entry->attribute |= kIndexShown;
        ++view->shownCount;
    }
}

}  // namespace

// Walks end at entryCount rather than at an attribute of 0: a line whose
// record has StyleCode 0 and only the shown bit has attribute 0 once hidden.

int32_t ToggleOutlineGroup(OutlineView* view, uint32_t index) {
    if (view == nullptr || view->entries == nullptr || index >= view->entryCount)
        return 0;
    OutlineEntry* entries = view->entries;
    OutlineEntry& group = entries[index];
    // The members' level is that of the line after the group's own lines.
    int32_t target = EntryIndent(*view, entries[index + 1]);
    const uint16_t number = NumberOf(group);
    const bool collapse = (group.attribute & kIndexExpanded) != 0;
    group.attribute ^= kIndexExpanded;
    const uint16_t before = view->shownCount;

    for (uint32_t q = index + 1; q < view->entryCount; ++q) {
        OutlineEntry& line = entries[q];
        const int32_t indent = EntryIndent(*view, line);
        if (indent < target)
            break;
        if (NumberOf(line) == number && indent == target)
            target = EntryIndent(*view, entries[q + 1]);  // a line of the group's own record
        if (collapse) {
            if (IsShown(line)) {
                line.attribute &= static_cast<uint8_t>(~kIndexShown);
                --view->shownCount;
            }
        } else if (indent == target) {
            Show(view, &line);
        }
    }
    if (view->shownCount != before)
        UpdateOutlineLastTop(view);
    PaintOutline(view);
    return -static_cast<int32_t>(number);
}

void ShowRecordLines(OutlineView* view, uint32_t index, bool forward) {
    if (view == nullptr || view->entries == nullptr || index >= view->entryCount)
        return;
    const uint16_t id = view->entries[index].id;
    for (uint32_t i = index; i < view->entryCount && view->entries[i].id == id;) {
        OutlineEntry& line = view->entries[i];
        if (!IsShown(line)) {
            Show(view, &line);
            if ((id & kIndexGroup) != 0)
                line.attribute &= static_cast<uint8_t>(~kIndexExpanded);
        }
        if (forward)
            ++i;
        else if (i-- == 0)
            break;
    }
}

void RevealLesson(OutlineView* view, uint16_t lesson) {
    if (!HasTable(view) || lesson == 0)
        return;
    const OutlineEntry* entries = view->entries;
    const uint32_t n = view->entryCount;
    uint32_t e = 0;
    while (e < n && !(NumberOf(entries[e]) == lesson && (entries[e].id & kIndexGroup) == 0))
        ++e;
    if (e == n || IsShown(entries[e]))
        return;
    uint32_t after = e;
    while (after < n && entries[after].id == entries[e].id)
        ++after;
    ShowRecordLines(view, after, true);
    RevealOutlineEntry(view, e);
}

void RevealOutlineEntry(OutlineView* view, uint32_t index) {
    if (!HasTable(view) || index >= view->entryCount)
        return;
    ShowRecordLines(view, index, true);
    // The enclosing records: each the nearest shallower line before.
    int32_t target = EntryIndent(*view, view->entries[index]);
    for (uint32_t q = index; q-- > 0;) {
        const int32_t indent = EntryIndent(*view, view->entries[q]);
        if (indent < target) {
            target = indent;
            ShowRecordLines(view, q, false);
        }
    }
    // Kept right here, so that the scroll range is right even before the
    // next layout.
    UpdateOutlineLastTop(view);
}

uint16_t* SaveOutlineExpansion(OutlineView* view, int32_t* status) {
    if (status != nullptr)
        *status = 0;
    if (!HasTable(view) || view->entryCount == 0)
        return nullptr;
    // A record whose IndexId is 0 cannot be saved: 0 ends the list. It comes
    // back as the document shows it.
    const auto walk = [view](uint16_t* list) {
        uint32_t pairs = 0;
        uint16_t last = 0;
        for (uint32_t i = 0; i < view->entryCount; ++i) {
            const OutlineEntry& entry = view->entries[i];
            if (!IsShown(entry) || entry.id == last)
                continue;
            last = entry.id;
            if (entry.id == 0)
                continue;
            if (list != nullptr) {
                list[2 * pairs] = entry.id;
                list[2 * pairs + 1] = entry.attribute & kIndexExpanded;
            }
            ++pairs;
        }
        return pairs;
    };
    const uint32_t pairs = walk(nullptr);
    if (pairs == 0)
        return nullptr;
    uint16_t* list = AllocArray<uint16_t>(size_t{pairs} * 2 + 1);
    if (list == nullptr) {
        if (status != nullptr)
            *status = kNoMemory;
        return nullptr;
    }
    walk(list);
    list[pairs * 2] = 0;
    return list;
}

int32_t RestoreOutlineExpansion(OutlineView* view, const uint16_t* list) {
    if (!HasTable(view) || list == nullptr)
        return kMissing;
    OutlineEntry* entries = view->entries;
    const uint32_t n = view->entryCount;
    uint32_t cursor = 0;
    for (const uint16_t* pair = list; pair[0] != 0; pair += 2) {
        const uint16_t id = pair[0];
        const auto wanted = static_cast<uint8_t>(kIndexShown | (pair[1] & kIndexExpanded));
        while (cursor < n && entries[cursor].id != id)
            ++cursor;
        if (cursor == n)
            break;  // not found in order: the rest is dropped
        for (; cursor < n && entries[cursor].id == id; ++cursor) {
            Show(view, &entries[cursor]);
            entries[cursor].attribute |= wanted;
        }
        --cursor;  // the run's last line
    }
    UpdateOutlineLastTop(view);
    return 0;
}

}  // namespace tav
