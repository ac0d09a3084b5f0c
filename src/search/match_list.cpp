/*
 * Builds the list of a pattern's matches in one document in reading order, and finds where a
 * search that starts inside the document picks up in that list. AppendDocumentMatches first
 * screens the whole buffer with MayMatchIn. It then walks the records with ReadRecord, collects
 * each record's matches from its end with MatchBackward, and reverses each non-HebrewRun record's
 * batch. FirstMatchFrom relies on that order, with records ascending by offset. ReleaseMatchList
 * frees the block and zeroes the list.
 */
#include "search/match_list.h"

#include <algorithm>
#include <cstring>

#include "platform/alloc.h"
#include "store/document.h"

namespace tav {
namespace {

bool Append(MatchList* list, const Match& match) {
    if (list->count == list->capacity) {
        // The first block holds 64 matches, and each later one doubles it (64, 128, 256). If
        // allocation fails, false is returned and the old block and count are kept.
        const uint32_t capacity = list->capacity == 0 ? 64 : list->capacity * 2;
        Match* items = AllocArray<Match>(capacity);
        if (items == nullptr)
            return false;
        if (list->count != 0)
            std::memcpy(items, list->items, list->count * sizeof(Match));
        Free(list->items);
        list->items = items;
        list->capacity = capacity;
    }
    list->items[list->count++] = match;
    return true;
}

// kEveryRecord and any unlisted value search every record, and kNowhere searches none.
bool Searched(uint8_t attribute, PatternScript script) {
    switch (script) {
        case PatternScript::kHebrew:
            return IsHebrewRun(attribute);
        case PatternScript::kLatin:
            return !IsHebrewRun(attribute);
        case PatternScript::kNowhere:
            return false;
        case PatternScript::kEveryRecord:
        default:
            return true;
    }
}

}  // namespace

void ReleaseMatchList(MatchList* list) {
    Free(list->items);
    *list = MatchList{};
}

int32_t ListDocumentMatches(const uint8_t* document, uint8_t* pattern, PatternScript script,
                            MatchList* list, uint32_t size) {
    // Only the count is reset, so the block and its capacity are reused by the appends that
    // follow.
    list->count = 0;
    return AppendDocumentMatches(document, 0, pattern, script, list, size);
}

int32_t AppendDocumentMatches(const uint8_t* document, uint16_t lesson, uint8_t* pattern,
                              PatternScript script, MatchList* list, uint32_t size) {
    // A pattern without letters may hold '{', which a HebrewRun stores apart
    // from its letter bytes.
    uint8_t inHebrew[kSearchPatternSize] = {};
    // A brace copy is made only for kEveryRecord patterns, since only those may be tried in both
    // kinds of record.
    bool braces = false;
    for (int32_t i = 0; i < kMaxPatternLength && pattern[i] != 0; ++i) {
        inHebrew[i] = pattern[i];
        if (pattern[i] == '{' && script == PatternScript::kEveryRecord) {
            inHebrew[i] = kBraceInHebrew;
            braces = true;
        }
    }
    const bool fold = script == PatternScript::kLatin;
    // Most documents hold no match at all: one scan of the whole buffer for
    // what a match ends with says so without reading it record by record.
    if (size != 0 && !MayMatchIn(document, size, pattern, fold) &&
        !(braces && MayMatchIn(document, size, inHebrew, fold)))
        return kOk;

    DocumentRecord record{};
    for (const uint8_t* at = document; ReadRecord(at, &record); at = record.next) {
        if (record.textLength == 0 || !Searched(record.attribute, script))
            continue;
        const bool hebrew = IsHebrewRun(record.attribute);
        // Only a HebrewRun needs the copy with '{' as kBraceInHebrew, because that is how such a
        // record stores it.
        uint8_t* used = hebrew && braces ? inHebrew : pattern;
        const uint32_t from = list->count;
        const uint8_t* scan = record.text + record.textLength - 1;
        for (;;) {
            uint16_t length = 0;
            const uint8_t* last = MatchBackward(record.text, used, scan, &length, fold);
            if (last == nullptr)
                break;
            // For example, a last byte at offset 40 with length 3 gives a first byte at 38.
            const uint8_t* first = last - length + 1;
            if (!Append(list, Match{lesson, static_cast<uint16_t>(record.start - document),
                                    static_cast<uint16_t>(first - document), length, hebrew}))
                return kNoMemory;
            // A match at the record's first byte leaves nothing before it, and first - 1 would
            // point outside the text.
            if (first == record.text)
                break;
            // The next search ends before this match's first byte, so the matches never overlap.
            scan = first - 1;
        }
        // Found from the end; outside HebrewRuns reading runs the other way.
        if (!hebrew)
            std::reverse(list->items + from, list->items + list->count);
    }
    return kOk;
}

int32_t FirstMatchFrom(const uint8_t* document, const Match* items, uint32_t count,
                       SearchPoint point) {
    // The record holding the point.
    uint32_t record = UINT32_MAX;
    DocumentRecord r{};
    for (const uint8_t* at = document; ReadRecord(at, &r); at = r.next) {
        // The first record whose end lies past the point holds it: for records ending at 20 and
        // 45, an at of 30 picks the second.
        if (point.at < static_cast<uint32_t>(r.next - document)) {
            record = static_cast<uint32_t>(r.start - document);
            break;
        }
    }
    if (record == UINT32_MAX)
        return -1;
    for (uint32_t i = 0; i < count; ++i) {
        const Match& m = items[i];
        if (m.record < record)
            continue;
        if (m.record > record)
            return static_cast<int32_t>(i);
        const uint32_t last = static_cast<uint32_t>(m.first) + m.length - 1;
        // In a HebrewRun reading runs toward the record's start, so a match counts if it ends
        // before lastBefore. Elsewhere it counts if it starts at or after firstFrom.
        if (m.hebrew ? last < point.lastBefore : m.first >= point.firstFrom)
            return static_cast<int32_t>(i);
    }
    return -1;
}

}  // namespace tav
