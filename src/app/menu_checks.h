// The check marks of the "Go" menu that the program keeps: Reverse, which
// mirrors FlagReverse, Bookmark, which shows whether the current lesson is
// bookmarked, and Night Reading (desktop.h decides what it shows).
#pragma once

#include <cstdint>

#include "platform/constants.h"

namespace tav {

// Checks item `id` or clears its check.
void SetCheckMark(WindowHandle window, uint16_t id, bool checked);

// Turns item `id`'s check over; returns whether it is checked now (checked
// without a window host, which has no mark to read).
bool ToggleCheckMark(WindowHandle window, uint16_t id);

// Shows FlagReverse as the Reverse check mark, and gives the MainView the
// same option (its `reverse`).
void ShowReverseCheck(WindowHandle window);

// The Reverse command: turns the Reverse mark over; FlagReverse and the
// MainView's `reverse` follow it.
void ToggleReverse(WindowHandle window);

// Shows whether the current lesson is bookmarked (IsBookmarked) as the
// Bookmark check mark.
void ShowBookmarkCheck(WindowHandle window);

}  // namespace tav
