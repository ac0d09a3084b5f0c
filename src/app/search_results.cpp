/*
 * Builds the search results list and describes its rows. ShowSearchResults fills
 * gApp.searchResults with every almanac match of the current pattern and passes the count to the
 * platform window, which can then ask DescribeMatch for each row it draws. DescribeMatch loads the
 * match's lesson, takes its title or subtitle and cuts the paragraph around the match in reading
 * order. ShowSearchResult hands a chosen row to ShowMatch.
 */
#include "app/search_results.h"

#include <algorithm>

#include "app/search_command.h"
#include "app/session.h"
#include "platform/alloc.h"
#include "platform/platform.h"
#include "search/search_lessons.h"
#include "state/app_state.h"
#include "store/display_text.h"
#include "store/document.h"
#include "store/lesson_store.h"

namespace tav {
namespace {

// `n` stored bytes at `text` in reading order, Hebrew letters as Unicode.
int32_t Reading(const uint8_t* text, uint32_t n, bool hebrew, std::u16string* out) {
    Owned<char16_t> units(
        ToDisplayText(text, nullptr, n, ModeFor(hebrew ? kAttrHebrewRun : 0, kBaseUnicode, true)));
    if (units == nullptr)
        return kNoMemory;
    // Exactly `n` units are kept, one per stored byte, so offsets into the stored text index the
    // result directly.
    out->assign(units.get(), n);
    return kOk;
}

}  // namespace

void ShowSearchResults(WindowHandle window) {
    gApp.searchPattern[kSearchPatternSize - 1] = 0;
    // Emptied first, so an empty pattern shows an empty list.
    gApp.searchResults.count = 0;
    if (gApp.searchPattern[0] != 0 &&
        ListAlmanacMatches(gApp.searchPattern, gApp.searchScript, &gApp.searchResults) != kOk) {
        ReleaseMatchList(&gApp.searchResults);
        AbortForLackOfMemory();
        return;
    }
    if (gPlatform.window != nullptr)
        gPlatform.window->ShowSearchResults(window, gApp.searchResults.count);
}

int32_t DescribeMatch(const Match& match, ResultRow* row) {
    *row = ResultRow{};
    int32_t error = 0;
    // Failures counted before and after the load tell a lack of memory from a lesson that cannot
    // be had.
    const int64_t failures = AllocFailures();
    Owned<uint8_t> document(LoadLesson(match.lesson, &error));
    if (document == nullptr)
        return AllocFailures() != failures ? kNoMemory : kMissing;

    HeaderField title{};
    HeaderField subtitle{};
    ReadDocumentHeader(document.get(), &title, &subtitle);
    const HeaderField& named = title.textLength != 0 ? title : subtitle;
    if (named.textLength != 0 &&
        Reading(named.text, named.textLength, IsHebrewRun(named.attribute), &row->title) != kOk)
        return kNoMemory;

    DocumentRecord record{};
    if (!ReadRecord(document.get() + match.record, &record))
        return kMissing;
    const auto textStart = static_cast<uint32_t>(record.text - document.get());
    if (match.first < textStart || match.first + match.length > textStart + record.textLength)
        return kMissing;
    // Where the match stands in the paragraph as it reads.
    const uint32_t at = match.first - textStart;
    // Hebrew is stored against reading order, so the position is mirrored: with textLength 100, at
    // 10 and length 5, the match reads from 85.
    const uint32_t from = match.hebrew ? record.textLength - at - match.length : at;
    std::u16string line;
    if (Reading(record.text, record.textLength, match.hebrew, &line) != kOk)
        return kNoMemory;
    // A long paragraph is cut to the stretch around its match.
    const uint32_t begin = from > kResultContext ? from - kResultContext : 0;
    const uint32_t end =
        std::min<uint32_t>(record.textLength, from + match.length + kResultContext);
    // With from 85 and length 5 in 100 units, begin is 61 and end is 100, so the match stands at
    // 24, and at 25 behind the leading ellipsis.
    row->line = line.substr(begin, end - begin);
    row->emphasisStart = from - begin;
    if (begin != 0) {
        row->line.insert(0, u"\u2026");
        ++row->emphasisStart;
    }
    if (end != record.textLength)
        row->line += u"\u2026";
    row->emphasisLength = match.length;
    return kOk;
}

void ShowSearchResult(uint32_t index) {
    if (index < gApp.searchResults.count)
        ShowMatch(gApp.searchResults.items[index]);
}

}  // namespace tav
