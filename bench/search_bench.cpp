// The cost of a search.
//
// BM_SearchFindsNothing is the worst case of Search Again: a pattern found
// nowhere, so the lesson shown is searched whole, every other lesson is
// searched, and the lesson shown once more (the real FindNextMatch over the
// built-in almanac). Searches keep the lessons they decode, so this is a
// search after the first; BM_MemmemFloor is what a search over decoded text
// must at least do: memmem for the pattern over every lesson's decoded bytes.
// The ratio of the two is the matcher's own cost.
//
// BM_FirstSearchFindsNothing is the same search with no lesson kept yet:
// every other lesson is loaded, decompressed, kept and searched.
// BM_DecompressFloor is what it must at least do: load (decompress and
// check) every lesson. BM_DecompressAndScanFloor adds a memchr scan for the
// pattern's last byte to that, the floor of a search that keeps nothing.
//
// BM_ListEveryMatch lists every match of a common pattern in the almanac
// (ListAlmanacMatches, what `--search` and the results list do): "the" in
// English text and the Name in Hebrew. BM_ListFloor is the same floor for
// each: every lesson decompressed and scanned with memchr for the
// pattern's last stored byte.
//
// BM_Pathological runs "a*a*a*a*a*a*a*a*b" over one record of 60,000 bytes:
// a '*' ends the scan of its part either way, so the matcher never
// backtracks and the time stays linear in the record.
//
//   build/release/bench/search_bench --benchmark_repetitions=5
//       --benchmark_report_aggregates_only=true   (one command line)

#include <benchmark/benchmark.h>

#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "app/almanac_setup.h"
#include "platform/alloc.h"
#include "platform/platform.h"
#include "search/match_list.h"
#include "search/matcher.h"
#include "search/search_lessons.h"
#include "store/lesson_store.h"

namespace {

// Stored (display-order) bytes of a Hebrew word the almanac does not hold,
// ending in its most frequent letter, vav: the matcher compares further
// wherever a vav stands.
const char kNowhere[] = "xpqzf";

bool Installed() {
    static const bool installed = [] {
        std::string message;
        return tav::InstallAlmanac(nullptr, tav::EmbeddedAlmanac(), &message) == 0;
    }();
    return installed;
}

// A search for kNowhere from lesson 1's start; with `first`, the lessons
// kept by the search before are let go first (untimed).
void SearchFindsNothing(benchmark::State& state, bool first) {
    if (!Installed()) {
        state.SkipWithError("the built-in almanac cannot be installed");
        return;
    }
    uint8_t pattern[tav::kSearchPatternSize] = {};
    std::memcpy(pattern, kNowhere, sizeof(kNowhere));
    tav::Owned<uint8_t> shown(tav::LoadLesson(1, nullptr));
    for (auto _ : state) {
        if (first) {
            state.PauseTiming();
            tav::ReleaseDecodedLessons();
            state.ResumeTiming();
        }
        tav::SearchFind find{};
        const int32_t result = tav::FindNextMatch(shown.get(), 1, tav::kDocumentStart, pattern,
                                                  tav::PatternScript::kHebrew, &find);
        if (result != tav::kFindNone) {
            tav::Free(find.document);
            state.SkipWithError("the pattern was found");
            return;
        }
    }
}

void BM_SearchFindsNothing(benchmark::State& state) {
    SearchFindsNothing(state, false);
}
BENCHMARK(BM_SearchFindsNothing)->Unit(benchmark::kMillisecond);

void BM_FirstSearchFindsNothing(benchmark::State& state) {
    SearchFindsNothing(state, true);
}
BENCHMARK(BM_FirstSearchFindsNothing)->Unit(benchmark::kMillisecond);

// Every lesson decoded, each with its size (to its end marker).
struct Decoded {
    std::vector<tav::Owned<uint8_t>> documents;
    std::vector<size_t> sizes;
};

const Decoded& DecodedLessons() {
    static const Decoded decoded = [] {
        Decoded d;
        for (int32_t lesson = tav::kFirstLesson; lesson <= tav::kLastLesson; ++lesson) {
            uint32_t size = 0;
            tav::Owned<uint8_t> document(tav::LoadLesson(lesson, nullptr, &size));
            if (document == nullptr)
                continue;
            d.documents.push_back(std::move(document));
            d.sizes.push_back(size);
        }
        return d;
    }();
    return decoded;
}

void BM_MemmemFloor(benchmark::State& state) {
    if (!Installed()) {
        state.SkipWithError("the built-in almanac cannot be installed");
        return;
    }
    const Decoded& decoded = DecodedLessons();
    size_t hits = 0;
    for (auto _ : state) {
        for (size_t i = 0; i < decoded.documents.size(); ++i) {
            hits += memmem(decoded.documents[i].get(), decoded.sizes[i], kNowhere,
                           sizeof(kNowhere) - 1) != nullptr;
        }
    }
    benchmark::DoNotOptimize(hits);
    // A label, not a counter: bench/run.sh interleaves this case with others
    // into one CSV file, whose columns all cases must share.
    size_t bytes = 0;
    for (size_t size : decoded.sizes)
        bytes += size;
    state.SetLabel(std::to_string(bytes) + " bytes");
}
BENCHMARK(BM_MemmemFloor)->Unit(benchmark::kMillisecond);

void BM_DecompressFloor(benchmark::State& state) {
    if (!Installed()) {
        state.SkipWithError("the built-in almanac cannot be installed");
        return;
    }
    for (auto _ : state) {
        for (int32_t lesson = tav::kFirstLesson; lesson <= tav::kLastLesson; ++lesson) {
            tav::Owned<uint8_t> document(tav::LoadLesson(lesson, nullptr));
            benchmark::DoNotOptimize(document.get());
        }
    }
}
BENCHMARK(BM_DecompressFloor)->Unit(benchmark::kMillisecond);

void BM_DecompressAndScanFloor(benchmark::State& state) {
    if (!Installed()) {
        state.SkipWithError("the built-in almanac cannot be installed");
        return;
    }
    const uint8_t last = static_cast<uint8_t>(kNowhere[sizeof(kNowhere) - 2]);
    size_t hits = 0;
    for (auto _ : state) {
        for (int32_t lesson = tav::kFirstLesson; lesson <= tav::kLastLesson; ++lesson) {
            int32_t error = 0;
            tav::Owned<uint8_t> document(tav::LoadLesson(lesson, &error));
            if (document == nullptr)
                continue;
            // The decompressed size from the resource's header.
            tav::ResourceData data{};
            tav::gPlatform.resources->FindData(static_cast<uint16_t>(1000 + lesson), &data);
            const uint8_t* p = document.get();
            const uint8_t* end = p + tav::ReadBigEndian16(data.bytes + 8);
            while ((p = static_cast<const uint8_t*>(std::memchr(p, last, end - p))) != nullptr) {
                ++hits;
                ++p;
            }
        }
    }
    benchmark::DoNotOptimize(hits);
}
BENCHMARK(BM_DecompressAndScanFloor)->Unit(benchmark::kMillisecond);

// The patterns listed, as typed, and their last stored byte.
struct Listed {
    const char16_t* typed;
    const char* label;
};
const Listed kListed[] = {{u"the", "the"}, {u"\u05D9\u05D4\u05D5\u05D4", "the Name"}};

void BM_ListEveryMatch(benchmark::State& state) {
    if (!Installed()) {
        state.SkipWithError("the built-in almanac cannot be installed");
        return;
    }
    const Listed& listed = kListed[state.range(0)];
    state.SetLabel(listed.label);
    uint8_t pattern[tav::kSearchPatternSize] = {};
    tav::PatternScript script = tav::PatternScript::kEveryRecord;
    if (tav::PatternFromReadingText(listed.typed, pattern, &script) != tav::kOk) {
        state.SkipWithError("no memory");
        return;
    }
    tav::MatchList list{};
    for (auto _ : state) {
        if (tav::ListAlmanacMatches(pattern, script, &list) != tav::kOk || list.count == 0) {
            state.SkipWithError("listing failed");
            break;
        }
    }
    state.SetLabel(std::string(listed.label) + ", " + std::to_string(list.count) + " matches");
    tav::ReleaseMatchList(&list);
}
BENCHMARK(BM_ListEveryMatch)->DenseRange(0, 1)->Unit(benchmark::kMillisecond);

void BM_ListFloor(benchmark::State& state) {
    if (!Installed()) {
        state.SkipWithError("the built-in almanac cannot be installed");
        return;
    }
    const Listed& listed = kListed[state.range(0)];
    state.SetLabel(listed.label);
    uint8_t pattern[tav::kSearchPatternSize] = {};
    tav::PatternScript script = tav::PatternScript::kEveryRecord;
    if (tav::PatternFromReadingText(listed.typed, pattern, &script) != tav::kOk) {
        state.SkipWithError("no memory");
        return;
    }
    const uint8_t last = pattern[std::strlen(reinterpret_cast<const char*>(pattern)) - 1];
    size_t hits = 0;
    for (auto _ : state) {
        for (int32_t lesson = tav::kFirstLesson; lesson <= tav::kLastLesson; ++lesson) {
            tav::Owned<uint8_t> document(tav::LoadLesson(lesson, nullptr));
            if (document == nullptr)
                continue;
            tav::ResourceData data{};
            tav::gPlatform.resources->FindData(static_cast<uint16_t>(1000 + lesson), &data);
            const uint8_t* p = document.get();
            const uint8_t* end = p + tav::ReadBigEndian16(data.bytes + 8);
            while ((p = static_cast<const uint8_t*>(std::memchr(p, last, end - p))) != nullptr) {
                ++hits;
                ++p;
            }
        }
    }
    benchmark::DoNotOptimize(hits);
}
BENCHMARK(BM_ListFloor)->DenseRange(0, 1)->Unit(benchmark::kMillisecond);

// One record of `text`, the document's end marker and padding.
std::vector<uint8_t> OneRecord(const std::string& text) {
    std::vector<uint8_t> doc(2 + text.size() + 4, 0);
    doc[0] = 0x01;
    std::memcpy(doc.data() + 2, text.data(), text.size());
    return doc;
}

void BM_Pathological(benchmark::State& state) {
    constexpr size_t kLength = 60000;
    std::string text;
    switch (state.range(0)) {
        case 0:
            state.SetLabel("a...ab: found at once");
            text = std::string(kLength - 1, 'a') + "b";
            break;
        case 1:
            state.SetLabel("a...a: no b");
            text = std::string(kLength, 'a');
            break;
        case 2:
            state.SetLabel("b...b: every byte a last byte, no a");
            text = std::string(kLength, 'b');
            break;
        default:
            state.SetLabel("aaaaaaaa c...c b: the parts far apart");
            text = std::string(8, 'a') + std::string(kLength - 9, 'c') + "b";
            break;
    }
    const std::vector<uint8_t> doc = OneRecord(text);
    uint8_t pattern[tav::kSearchPatternSize] = {};
    std::memcpy(pattern, "a*a*a*a*a*a*a*a*b", 17);
    for (auto _ : state) {
        uint16_t length = 0;
        benchmark::DoNotOptimize(tav::SearchInDocument(doc.data(), 0, pattern, &length));
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) *
                            static_cast<int64_t>(kLength));
}
BENCHMARK(BM_Pathological)->DenseRange(0, 3)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
