// The two check marks of the "Go" menu: Reverse, which mirrors FlagReverse,
// and Bookmark, which shows whether the current lesson is bookmarked.
#pragma once

#include <cstdint>

#include "platform/constants.h"

namespace tav {

// With `set`: checks item `id` when `wanted` is not 0, else clears it.
// Without: toggles the item's check. Returns the state afterwards (1 checked).
int32_t SetMenuCheck(WindowHandle window, bool set, uint16_t id, uint32_t wanted);

// With `set` shows FlagReverse as the Reverse check mark; without, toggles
// the mark and FlagReverse follows it, and so does the MainView's own copy
// of the option (its `reverse`).
void UpdateReverseCheck(WindowHandle window, bool set);

// With `set` shows whether the current lesson is bookmarked (IsBookmarked)
// as the Bookmark check mark; without, toggles the mark.
void UpdateBookmarkCheck(WindowHandle window, bool set);

}  // namespace tav
