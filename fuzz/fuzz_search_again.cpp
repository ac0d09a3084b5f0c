// Search Again over a small almanac of arbitrary lessons: from any lesson
// shown and any start, each find must be a real match in the lesson it
// names, and repeated searches, each from where the last find leaves off,
// must go round without ever being told "not found" for a pattern that
// was found before.
//
// Input: 1 byte of pattern length P (0..33), P bytes of pattern, 1 byte of
// the lesson shown (0..4, 0 none; divided by 5, modulo 4: the pattern's
// script), 2 bytes of start offset, then up to four
// lessons (lessons 1 to 4), each 2 bytes of length L and L document bytes.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "common/resource_blob.h"
#include "fuzz_check.h"
#include "platform/alloc.h"
#include "platform/memory_resources.h"
#include "platform/platform.h"
#include "search/match_list.h"
#include "search/matcher.h"
#include "search/search_lessons.h"
#include "store/lesson_store.h"

using tav::fuzz::Check;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 4 || size > 40000)
        return 0;
    size_t at = 0;
    const size_t patternLength = std::min<size_t>(data[at++] % 34, size - 4);
    uint8_t pattern[tav::kSearchPatternSize] = {};
    for (size_t i = 0; i < patternLength; ++i)
        pattern[i] = data[at + i] == 0 ? 'a' : data[at + i];
    at += patternLength;
    if (at + 3 > size)
        return 0;
    const uint16_t shownLesson = data[at] % 5;
    const auto script = static_cast<tav::PatternScript>(data[at] / 5 % 4);
    const uint16_t start = static_cast<uint16_t>(data[at + 1] << 8 | data[at + 2]);
    at += 3;

    std::vector<std::vector<uint8_t>> blobs;
    tav::MemoryResources resources;
    blobs.reserve(4);
    for (uint16_t lesson = 1; lesson <= 4 && at + 2 <= size; ++lesson) {
        const size_t length = std::min<size_t>(data[at] << 8 | data[at + 1], size - at - 2);
        at += 2;
        std::vector<uint8_t> blob;
        if (length > 0 &&
            tav::tools::MakeResourceBlob(data + at, length, &blob) == tav::tools::kBlobOk) {
            blobs.push_back(std::move(blob));
            resources.Put(static_cast<uint16_t>(1000 + lesson), blobs.back().data(),
                          static_cast<uint32_t>(blobs.back().size()));
        }
        at += length;
    }
    tav::gPlatform = tav::Platform{};
    tav::gPlatform.resources = &resources;
    const int64_t live = tav::AllocLiveBlocks();

    uint8_t* shown = shownLesson != 0 ? tav::LoadLesson(shownLesson, nullptr) : nullptr;
    uint16_t lesson = shownLesson;
    tav::SearchPoint from{start, start, start};
    tav::MatchList matches{};
    bool foundBefore = false;
    for (int round = 0; round < 12; ++round) {
        tav::SearchFind find{};
        const int32_t result = tav::FindNextMatch(shown, lesson, from, pattern, script, &find);
        Check(result == tav::kFindFound || result == tav::kFindNone);
        if (result == tav::kFindNone) {
            Check(!foundBefore || pattern[0] == 0);
            break;
        }
        foundBefore = true;
        Check(find.lesson >= 1 && find.lesson <= 4);
        const uint8_t* document = find.document != nullptr ? find.document : shown;
        Check(document != nullptr);
        // The find is one of its document's listed matches.
        Check(tav::ListDocumentMatches(document, pattern, script, &matches) == tav::kOk);
        const uint16_t length = find.length;
        Check(length > 0 && find.offset + 1 >= length);
        bool listed = false;
        for (uint32_t i = 0; i < matches.count; ++i) {
            listed =
                listed || (matches.items[i].first + matches.items[i].length - 1 == find.offset &&
                           matches.items[i].length == length);
        }
        Check(listed);
        // The next search leaves off where this find began, in its lesson.
        if (find.document != nullptr) {
            tav::Free(shown);
            shown = find.document;
            lesson = find.lesson;
        }
        const uint32_t first = find.offset + 1u - length;
        from = tav::AfterMatch(first, first + length);
    }
    tav::ReleaseMatchList(&matches);
    tav::Free(shown);
    // The lessons the searches kept decoded are this input's almanac's, which
    // goes now, as ReleaseAlmanac lets them go in the reader.
    tav::ReleaseDecodedLessons();
    Check(tav::AllocLiveBlocks() == live);
    tav::gPlatform = tav::Platform{};
    return 0;
}
