// Where the next find lies: the search of the lesson shown, onward from what
// the view shows, then of the following lessons in number order (wrapping
// from 163 to 1), then of the whole lesson shown.
//
// Showing a find (making its lesson current, scrolling, highlighting) is the
// application's: this only finds it. Cost: the first search that finds
// nothing loads and decompresses every other lesson once; the lessons
// decoded are kept (about 0.4 MB for the whole almanac, at most 2 MiB) for
// the searches after it, which then only scan. Each lesson other than the
// one shown is first matched whole, in one scan many bytes at a time
// (MayMatchIn); only one that may hold a match is walked record by record.
// A search that runs out of memory releases them, and so does a change of
// almanac.
#pragma once

#include <cstdint>

#include "platform/result.h"
#include "search/match_list.h"
#include "view/text_view.h"

namespace tav {

// Where the search of the lesson shown begins, from its top line (the first
// line whose first row is not before topRow):
//   - the highlight is not on the top line and the view can still scroll
//     down: from the top line on, in reading order;
//   - otherwise after the highlight;
//   - without a highlight: past the document (the lesson shown is then
//     searched only at the end), as with no line at or after topRow.
// With `atHighlight` the highlight itself counts as at the point (a
// search backward goes to the match before it).
SearchPoint SearchStartPoint(const TextView* view, bool atHighlight = false);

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

// Finds the next match of `pattern` (of `script`) in the order of
// ListDocumentMatches: in `shown` (the document of lesson `shownLesson`, or
// nullptr when the view has none) from `start`, then in every other lesson
// from its beginning, then in `shown` from its beginning. A lesson that cannot be loaded, or that a
// view could not lay out, is skipped (the loader may have shown its own message). Fills *find and
// returns kFindFound; returns kFindNone when nothing matched, or kNoMemory (stopping at once) when
// loading a lesson or searching a document ran out of memory. A `shownLesson` outside 1..163 makes
// every lesson 1..163 "other".
int32_t FindNextMatch(const uint8_t* shown, uint16_t shownLesson, SearchPoint start,
                      uint8_t* pattern, PatternScript script, SearchFind* find);

// Releases the lessons searches keep decoded. Called when the almanac
// changes (the next search decodes the new one) and when memory runs short.
void ReleaseDecodedLessons();

// Every match of `pattern` in the almanac, lessons 1 to 163 in turn, each
// lesson's matches in reading order (each Match names its lesson), into
// `out` (replacing what it held). A lesson that cannot be loaded, or that a
// view could not lay out, is passed over. Returns kOk, or kNoMemory (the
// list then holds what was found before memory ran out).
int32_t ListAlmanacMatches(uint8_t* pattern, PatternScript script, MatchList* out);

// The match before `at` in lesson `shownLesson` (searching backward in the
// order of ListAlmanacMatches, wrapping from lesson 1 to 163): fills *find
// (document nullptr when the match lies in `shown`, else the lesson newly
// loaded, owned by the caller) and returns kFindFound; kFindNone when
// nothing matches anywhere, kNoMemory when memory ran out.
int32_t FindPreviousMatch(const uint8_t* shown, uint16_t shownLesson, SearchPoint at,
                          uint8_t* pattern, PatternScript script, SearchFind* find);

}  // namespace tav
