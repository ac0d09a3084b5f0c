// The outline from the keyboard: a selected record that the arrow keys,
// Page Up/Down and Home/End move through the shown lines (the view follows),
// Right/Left and +/- open and close groups, Enter opens a lesson or toggles
// a group, and typing a lesson's number or the start of a name jumps to it.
//
// The selection is the view's `selected`: the first line of a record, as an
// entry index plus one (0: nothing selected). It is always a shown line.
#pragma once

#include <cstdint>

#include "outline/outline_view.h"

namespace tav {

// What OutlineKey and OutlineTyped answer besides a lesson (> 0) to open.
constexpr int32_t kOutlineKeyDone = 0;     // the selection or a group changed, or nothing to do
constexpr int32_t kOutlineKeyUnused = -1;  // a key the outline does not take

// Selects the record of the shown entry `index` (its first line) and
// scrolls the view so that the record shows; repaints. Does nothing for an
// entry that is not shown.
void SelectOutlineEntry(OutlineView* view, uint32_t index);

// The entry index of the selected record's first line, or -1.
int32_t SelectedOutlineEntry(const OutlineView* view);

// Shows and selects the first lesson entry numbered `lesson` with every
// group that encloses it opened, so that its siblings show too. False (and
// nothing selected) when no entry has the number.
bool SelectOutlineLesson(OutlineView* view, uint16_t lesson);

// A key (kVk... of messages.h) pressed in the outline: moves the selection,
// opens or closes a group, or answers the lesson that Enter opens.
int32_t OutlineKey(OutlineView* view, uint32_t key);

// A character typed in the outline: '+' and '-' open and close the
// selected group; digits and letters jump. Typed characters add up: "1",
// "11", "119" select lessons 1, 11 and 119; a character that continues no
// match starts a new one. Letters select the next record whose name (read
// in reading order, letters compared without case) starts with what was
// typed. Every other key forgets what was typed.
int32_t OutlineTyped(OutlineView* view, char16_t c);

// One shown record as assistive technology lists the outline: which it is,
// what kind, and where its first line is drawn.
struct OutlineItem {
    uint32_t entry;   // the record's first line in the view's table
    uint16_t record;  // the document offset of that line: stays across layouts
    uint16_t number;  // the lesson's or the group's number
    bool group;
    bool expanded;  // an open group's
    bool selected;  // the keyboard's selection
    // The first line's place on the view's surface; height 0 when it is
    // not on the page now.
    int32_t left, top, width, height;
};

// The shown records from the first down, into out[0 .. capacity); returns
// how many there are (which may be more than `capacity`: only that many are
// written). 0 without a table.
int32_t ListOutlineItems(const OutlineView* view, OutlineItem* out, int32_t capacity);

// The whole text of the record whose first line is `entry`, every line of
// it, in reading order with Hebrew letters as Unicode, 0-terminated in
// out[0 .. capacity). Returns its length in code units (which may be
// capacity or more: the text is then cut), kMissing for no such record,
// kNoMemory when the conversion cannot be had.
int32_t OutlineItemTitle(const OutlineView* view, uint32_t entry, char16_t* out, int32_t capacity);

}  // namespace tav
