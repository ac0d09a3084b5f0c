// Where the next find lies: the search of the lesson shown, onward from what
// the view shows, then of the following lessons in number order (wrapping
// from 163 to 1), then of the whole lesson shown.
//
// Showing a find (making its lesson current, scrolling, highlighting) is the
// application's: this only finds it. Cost: a search that finds nothing loads
// and decompresses every other lesson once, one at a time, each freed before
// the next is loaded, so at most two documents are held at once.
#pragma once

#include <cstdint>

#include "platform/result.h"
#include "view/text_view.h"

namespace tav {

// The offset in the view's document from which the search of the lesson
// shown begins, from its top line (the first line whose first row is not
// before topRow) with start c and length d:
//   - the highlight is not on the top line and the view can still scroll
//     down: c + d - 1, the top line's last stored byte;
//   - the highlight starts at c: the end of the line after the top line
//     (0 when the top line is the last);
//   - otherwise the byte before the highlight (NextSearchStart), 65535 with
//     no highlight.
// With no line at or after topRow (no lines, or the top row past the last
// line) 65535: the lesson shown is then searched only at the end.
uint16_t SearchStartOffset(const TextView* view);

// Results of FindNextMatch besides kNoMemory.
constexpr int32_t kFindNone = 0;
constexpr int32_t kFindFound = 1;

struct SearchFind {
    uint16_t lesson;    // the lesson that holds the match
    uint8_t* document;  // that lesson, newly loaded and owned by the caller; nullptr
                        // when the match lies in the document shown
    uint16_t offset;    // the document offset of the match's last byte
    uint16_t length;    // bytes
};

// Finds the next match of `pattern`: in `shown` (the document of lesson
// `shownLesson`, or nullptr when the view has none) from `start`, then in
// every other lesson from its beginning, then in `shown` from its
// beginning. A lesson that cannot be loaded, or that a view could not lay
// out, is skipped (the loader may have shown its own message). Fills *find
// and returns kFindFound; returns kFindNone when nothing matched, or
// kNoMemory (stopping at once) when loading a lesson or searching a
// document ran out of memory.
// A `shownLesson` outside 1..163 makes every lesson 1..163 "other".
int32_t FindNextMatch(const uint8_t* shown, uint16_t shownLesson, uint16_t start, uint8_t* pattern,
                      SearchFind* find);

}  // namespace tav
