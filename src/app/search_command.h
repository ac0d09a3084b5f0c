// Search Again: the next match of the search pattern, shown in the main
// window. The search itself (where it starts, the order of the lessons) is
// search/search_lessons.h; this makes the find's lesson current, scrolls
// the match to the top, highlights it and shows the lesson's title banner.
#pragma once

#include <cstdint>

#include "platform/constants.h"
#include "search/match_list.h"

namespace tav {

// Finds the next match of gApp.searchPattern (in the lesson shown onward
// from the top line, then in the following lessons, then in the whole
// lesson shown) and shows it: a find in another lesson makes that lesson
// current as a choice made by hand (LastPosition 0) and lays it out; the
// line of the match's last byte becomes the top row (no further than the
// last top row), the match is highlighted, the Bookmark check follows the
// lesson and the title banner is drawn. Returns 1.
// Returns 0 without a pattern or without a MainView (nothing happens), and
// when nothing matched, after "Not Found!" (caption "Tavrelon", OK only, no
// icon) owned by `owner`; the lesson, the view and the highlight then stay
// as they were. Running out of memory ends the program
// (AbortForLackOfMemory) and returns 0.
int32_t SearchAgain(WindowHandle owner);

// Shift+F3: the match before the one highlighted (before the top line when
// none is), going back through the lessons and round from lesson 1 to 163,
// shown as Search Again shows a find. Returns as SearchAgain does.
int32_t SearchBack(WindowHandle owner);

// Shows `match` (a row of the results list) as Search Again shows a find,
// loading its lesson when it is not the one shown. Returns 1, or 0 without a
// view or when the lesson cannot be loaded (or memory ran out: the program
// is then ending).
int32_t ShowMatch(const Match& match);

// Escape: the highlight and the title banner go; the page is painted again.
void ClearSearchHighlight(WindowHandle window);

}  // namespace tav
