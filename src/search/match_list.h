// Every match of a pattern in one document, in reading order, and where a
// search that starts inside a document goes on from.
//
// Within a record the matcher scans from the record's end toward its start;
// the matches it finds one after another from the end (each search going on
// from the byte before the last match, so they never overlap) are the
// record's matches. They are listed in reading order: for a HebrewRun,
// stored in display order, that is the order they were found in; for any
// other record it is the reverse, from the first. Records come in document
// order. This one list is what Search Again steps through, what the results
// list shows and what `--search` prints, so all three agree.
#pragma once

#include <cstdint>

#include "search/matcher.h"

namespace tav {

struct Match {
    uint16_t lesson;  // the lesson the document is (0 when the caller gave none)
    uint16_t record;  // document offset of the record's AttributeByte
    uint16_t first;   // document offset of the match's first byte
    uint16_t length;  // bytes
    bool hebrew;      // the record is a HebrewRun
};

// A growing list of matches; its block is the list's own, released by
// ReleaseMatchList (and reused by the next ListDocumentMatches).
struct MatchList {
    Match* items;
    uint32_t count;
    uint32_t capacity;
};

void ReleaseMatchList(MatchList* list);

// Replaces the list's matches with those of `pattern` (of `script`) in
// `document`, in reading order. A Latin pattern is compared with the text's
// capitals lowered. Returns kOk, or kNoMemory (the list then holds the
// matches found before memory ran out). `size` (optional, 0 when unknown)
// is the bytes of the document's buffer, at least up to its end marker:
// with it a document whose bytes nowhere hold what a match ends with
// (MayMatchIn) is passed over without a walk of its records.
int32_t ListDocumentMatches(const uint8_t* document, uint8_t* pattern, PatternScript script,
                            MatchList* list, uint32_t size = 0);

// Adds the matches of `document`, lesson `lesson`, to the end of the list.
int32_t AppendDocumentMatches(const uint8_t* document, uint16_t lesson, uint8_t* pattern,
                              PatternScript script, MatchList* list, uint32_t size = 0);

// Where a search inside a document begins, in reading order. Records before
// the one holding `at` are not searched, records after it are searched
// whole, and in the record holding `at` only matches that lie at or after
// the point: outside HebrewRuns those starting at or after `firstFrom`,
// inside one those ending before `lastBefore` (stored order is display
// order there, so reading runs toward the record's start). An `at` beyond
// the document searches nothing.
struct SearchPoint {
    uint32_t at;
    uint32_t firstFrom;
    uint32_t lastBefore;
};

// The whole document.
constexpr SearchPoint kDocumentStart = {0, 0, UINT32_MAX};
// Nothing of the document.
constexpr SearchPoint kPastTheDocument = {UINT32_MAX, 0, 0};

// After the match (or highlight) covering document bytes [start, end).
constexpr SearchPoint AfterMatch(uint32_t start, uint32_t end) {
    return SearchPoint{start, end, start};
}

// From the line of `length` bytes at document offset `start` on.
constexpr SearchPoint FromLine(uint32_t start, uint32_t length) {
    return SearchPoint{start, start, start + length};
}

// At the match (or highlight) covering [start, end): the match itself and
// every one after it.
constexpr SearchPoint AtMatch(uint32_t start, uint32_t end) {
    return SearchPoint{start, start, end};
}

// The index among the `count` matches at `items` (those of `document`, in
// reading order) of the first match at or after `point`, or -1.
int32_t FirstMatchFrom(const uint8_t* document, const Match* items, uint32_t count,
                       SearchPoint point);

}  // namespace tav
