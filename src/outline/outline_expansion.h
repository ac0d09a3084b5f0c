// Opening and closing the groups of an outline view, revealing a lesson,
// and carrying the shown and expanded lines across a new layout.
//
// Each line has two bits of state: shown (0x80) and expanded (0x40). A
// layout sets both from the record; these functions change them, and keep
// shownCount equal to the number of shown lines.
#pragma once

#include <cstdint>

#include "outline/outline_view.h"

namespace tav {

// Opens or closes the record of entry `index` (a shown line): closing hides
// every following line at its members' level or deeper, up to the first
// shallower one; opening shows the lines exactly at its members' level, so
// nested groups keep their expanded bits and their members stay hidden.
// Only the tapped line's expanded bit flips. Recomputes the last top line
// when the shown count changed, repaints, and returns -(IndexId & 0x3FFF).
int32_t ToggleOutlineGroup(OutlineView* view, uint32_t index);

// Shows the lines of the record of entry `index` going forward (or
// backward) from it: each hidden one becomes shown, and a group among them
// collapsed.
void ShowRecordLines(OutlineView* view, uint32_t index, bool forward);

// Shows the first lesson entry whose number is `lesson` (a line without the
// group bit), the record right after it, and the chain of records that
// enclose it, each the nearest shallower record before the one inside it.
// Does nothing when that entry is shown already, when no entry has the
// number, for lesson 0, or without a document or a table. Recomputes the
// last top line.
void RevealLesson(OutlineView* view, uint16_t lesson);

// Shows the record of entry `index` and the chain of records that enclose
// it (as RevealLesson does); recomputes the last top line.
void RevealOutlineEntry(OutlineView* view, uint32_t index);

// The shown records and their expanded bits, for RestoreOutlineExpansion
// after a new layout: pairs (IndexId, expanded bit 0x40 or 0) in order, and
// a single 0. A new block that the caller releases with Free; nullptr when
// nothing is shown, without a view, a document or a table, or when memory
// runs out, which `status` (optional, out) tells apart: kNoMemory then, else 0.
uint16_t* SaveOutlineExpansion(OutlineView* view, int32_t* status = nullptr);

// Gives every line of each saved record, found in order, the shown bit and
// the saved expanded bit (it only adds bits); a record no longer found
// ends the restoring. Recomputes the last top line. Returns 0, or kMissing
// without a document, a table or a list.
int32_t RestoreOutlineExpansion(OutlineView* view, const uint16_t* list);

}  // namespace tav
