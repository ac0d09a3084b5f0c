// The search results list: every match of the search pattern in the
// almanac, in the order Search Again visits them, each described by its
// lesson's title and the paragraph (verse or line) that holds it, the match
// marked. The list itself is shown by the platform (WindowHost::
// ShowSearchResults); choosing a row shows that match in the main window.
#pragma once

#include <cstdint>
#include <string>

#include "platform/constants.h"
#include "search/match_list.h"

namespace tav {

// Lists every match of gApp.searchPattern into gApp.searchResults and asks
// the window to show the list. Without a pattern the list is emptied.
// Running out of memory ends the program (AbortForLackOfMemory).
void ShowSearchResults(WindowHandle window);

// One row of the list, as it reads.
struct ResultRow {
    std::u16string title;     // the lesson's title (its subtitle when it has none)
    std::u16string line;      // the paragraph in reading order, cut around the match
    uint32_t emphasisStart;   // where the match stands in `line`
    uint32_t emphasisLength;  // and its length there
};

// Longest stretch of a paragraph a row shows on each side of its match.
constexpr uint32_t kResultContext = 24;

// Describes `match` (its lesson is loaded for it). Returns kOk, kMissing
// when the lesson cannot be loaded, or kNoMemory.
int32_t DescribeMatch(const Match& match, ResultRow* row);

// Shows row `index` of gApp.searchResults in the main window (ShowMatch);
// nothing for an index past the list.
void ShowSearchResult(uint32_t index);

}  // namespace tav
