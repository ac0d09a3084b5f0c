// The matcher's scan over the real almanac against the byte-at-a-time
// matcher it replaced, and the decoded lessons a search keeps: the same
// finds cold and warm, in both directions, and released when the almanac
// goes or memory runs out.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <random>
#include <string>
#include <tuple>
#include <vector>

#include "app/almanac_setup.h"
#include "fakes/core_fixture.h"
#include "platform/alloc.h"
#include "search/match_list.h"
#include "search/matcher.h"
#include "search/search_lessons.h"
#include "store/document.h"
#include "store/lesson_store.h"

namespace tav::test {
namespace {

constexpr uint8_t Lower(uint8_t byte) {
    return byte >= 'A' && byte <= 'Z' ? static_cast<uint8_t>(byte | 0x20) : byte;
}

// The matcher as it was, trying every position for the last byte in turn:
// the reference for the scan that skips to the candidates.
const uint8_t* ByteAtATime(const uint8_t* text, uint8_t* pattern, const uint8_t* scanStart,
                           uint16_t* length, bool fold) {
    const auto n = static_cast<int32_t>(std::strlen(reinterpret_cast<const char*>(pattern)));
    if (n == 0 || scanStart < text)
        return nullptr;
    const uint8_t last = fold ? Lower(pattern[n - 1]) : pattern[n - 1];
    for (int64_t s = scanStart - text; s >= 0; --s) {
        if ((fold ? Lower(text[s]) : text[s]) != last)
            continue;
        int32_t q = n - 2;
        int64_t r = s - 1;
        for (;;) {
            if (q < 0) {
                *length = static_cast<uint16_t>(s - r);
                return text + s;
            }
            if (r < 0)
                break;
            if (pattern[q] == '*') {
                pattern[q] = 0;
                uint16_t partLength = 0;
                const uint8_t* part = ByteAtATime(text, pattern, text + r, &partLength, fold);
                pattern[q] = '*';
                if (part == nullptr)
                    return nullptr;
                *length = static_cast<uint16_t>(s - (part - text) + partLength);
                return text + s;
            }
            if (pattern[q] != '?' &&
                (fold ? Lower(pattern[q]) != Lower(text[r]) : pattern[q] != text[r]))
                break;
            --q;
            --r;
        }
    }
    return nullptr;
}

using Matcher = const uint8_t* (*)(const uint8_t*, uint8_t*, const uint8_t*, uint16_t*, bool);

const uint8_t* Current(const uint8_t* text, uint8_t* pattern, const uint8_t* scanStart,
                       uint16_t* length, bool fold) {
    return MatchBackward(text, pattern, scanStart, length, fold);
}

// Every match in one record, from its end toward its start, as the match
// list collects them: (offset of the last byte, length).
std::vector<std::pair<int, int>> AllMatches(Matcher match, const DocumentRecord& record,
                                            uint8_t* pattern, bool fold) {
    std::vector<std::pair<int, int>> found;
    if (record.textLength == 0)
        return found;
    const uint8_t* scan = record.text + record.textLength - 1;
    for (;;) {
        uint16_t length = 0;
        const uint8_t* last = match(record.text, pattern, scan, &length, fold);
        if (last == nullptr)
            break;
        found.emplace_back(static_cast<int>(last - record.text), length);
        const uint8_t* first = last - length + 1;
        if (first == record.text)
            break;
        scan = first - 1;
    }
    return found;
}

class SearchScanTest : public CoreTest {
  protected:
    void SetUp() override {
        CoreTest::SetUp();
        std::string message;
        ASSERT_EQ(InstallAlmanac(nullptr, EmbeddedAlmanac(), &message), 0) << message;
        for (int32_t n = kFirstLesson; n <= kLastLesson; ++n) {
            uint32_t size = 0;
            Owned<uint8_t> document(LoadLesson(n, nullptr, &size));
            ASSERT_NE(document, nullptr) << n;
            lessons.emplace_back(std::move(document));
            sizes.push_back(size);
        }
    }
    void TearDown() override {
        lessons.clear();
        ReleaseAlmanac();
        CoreTest::TearDown();
    }

    // A pattern cut from the almanac's own text (so that it is found), with
    // some of its bytes made '?', a '*' put in or a stretch replaced by one,
    // and now and then a byte no text holds.
    std::string MakePattern(std::mt19937& random) {
        for (;;) {
            const uint8_t* document = lessons[random() % lessons.size()].get();
            std::vector<DocumentRecord> records;
            DocumentRecord record{};
            for (const uint8_t* at = document; ReadRecord(at, &record); at = record.next) {
                if (record.textLength >= 2)
                    records.push_back(record);
            }
            if (records.empty())
                continue;
            const DocumentRecord& r = records[random() % records.size()];
            const uint32_t length = 1 + random() % std::min<uint32_t>(r.textLength, 10);
            const uint32_t from = random() % (r.textLength - length + 1);
            std::string p(reinterpret_cast<const char*>(r.text) + from, length);
            for (size_t i = 0; i + 1 < p.size(); ++i) {
                if (random() % 5 == 0)
                    p[i] = '?';
            }
            switch (random() % 5) {
                case 0:  // a '*' spanning nothing
                    p.insert(random() % p.size(), 1, '*');
                    break;
                case 1:  // a '*' for a stretch of the text
                    if (p.size() > 3) {
                        const size_t at = 1 + random() % (p.size() - 2);
                        p.replace(at, 1 + random() % (p.size() - at - 1), "*");
                    }
                    break;
                case 2:  // a byte no lesson holds
                    p[random() % p.size()] = '\x7F';
                    break;
                default:
                    break;
            }
            if (p.size() > static_cast<size_t>(kMaxPatternLength))
                p.resize(static_cast<size_t>(kMaxPatternLength));
            return p;
        }
    }

    std::vector<Owned<uint8_t>> lessons;
    std::vector<uint32_t> sizes;  // each lesson's buffer
};

// Every record of every lesson, many patterns with '*' and '?', with the
// capitals folded and not: the same matches in the same order.
TEST_F(SearchScanTest, FindsWhatTheByteAtATimeMatcherFinds) {
    std::mt19937 random(20261213);
    int found = 0;
    for (int round = 0; round < 120; ++round) {
        const std::string typed = MakePattern(random);
        for (const bool fold : {false, true}) {
            uint8_t pattern[kSearchPatternSize] = {};
            std::memcpy(pattern, typed.data(), typed.size());
            if (fold) {
                for (uint8_t& b : pattern)
                    b = Lower(b);
            }
            SCOPED_TRACE("pattern \"" + typed + "\"" + (fold ? " folded" : ""));
            for (size_t n = 0; n < lessons.size(); ++n) {
                DocumentRecord record{};
                for (const uint8_t* at = lessons[n].get(); ReadRecord(at, &record);
                     at = record.next) {
                    const auto expected = AllMatches(ByteAtATime, record, pattern, fold);
                    ASSERT_EQ(AllMatches(Current, record, pattern, fold), expected)
                        << "lesson " << n + 1 << " record at " << record.start - lessons[n].get();
                    found += static_cast<int>(expected.size());
                }
            }
        }
    }
    EXPECT_GT(found, 1000) << "the patterns must be found often";
}

// A lesson's match list, field by field.
std::vector<std::tuple<int, int, int, int, bool>> Listed(const MatchList& list) {
    std::vector<std::tuple<int, int, int, int, bool>> out;
    for (uint32_t i = 0; i < list.count; ++i) {
        const Match& m = list.items[i];
        out.emplace_back(m.lesson, m.record, m.first, m.length, m.hebrew);
    }
    return out;
}

// A document passed over because its buffer, matched whole, holds no match
// is one whose records hold none: the lists with and without the buffer's
// size are the same for every lesson, script and pattern, braces included
// (a HebrewRun stores '{' apart from the letter byte the pattern holds).
TEST_F(SearchScanTest, LessonsPassedOverHoldNoMatch) {
    std::mt19937 random(20261214);
    std::vector<std::string> typed = {"{", "?{", "(*{", "a", "*", "xpqzf"};
    for (int round = 0; round < 80; ++round)
        typed.push_back(MakePattern(random));
    int passedOver = 0;
    int found = 0;
    MatchList walked{};
    MatchList sized{};
    for (const std::string& t : typed) {
        for (const PatternScript script :
             {PatternScript::kEveryRecord, PatternScript::kHebrew, PatternScript::kLatin}) {
            uint8_t pattern[kSearchPatternSize] = {};
            std::memcpy(pattern, t.data(), t.size());
            if (script == PatternScript::kLatin) {
                for (uint8_t& b : pattern)
                    b = Lower(b);
            }
            uint8_t kept[kSearchPatternSize] = {};
            std::memcpy(kept, pattern, sizeof(kept));
            SCOPED_TRACE("pattern \"" + t + "\" script " +
                         std::to_string(static_cast<int>(script)));
            for (size_t n = 0; n < lessons.size(); ++n) {
                const uint8_t* document = lessons[n].get();
                ASSERT_EQ(ListDocumentMatches(document, pattern, script, &walked), kOk);
                ASSERT_EQ(ListDocumentMatches(document, pattern, script, &sized, sizes[n]), kOk);
                ASSERT_EQ(Listed(sized), Listed(walked)) << "lesson " << n + 1;
                ASSERT_EQ(std::memcmp(pattern, kept, sizeof(pattern)), 0)
                    << "the pattern is put back";
                found += static_cast<int>(walked.count);
                if (!MayMatchIn(document, sizes[n], pattern, script == PatternScript::kLatin))
                    ++passedOver;
            }
        }
    }
    ReleaseMatchList(&walked);
    ReleaseMatchList(&sized);
    EXPECT_GT(found, 1000) << "the patterns must be found often";
    EXPECT_GT(passedOver, 1000) << "and lessons passed over often";
}

// lesson, offset of the last byte, length
using Find = std::tuple<int, int, int>;

// The finds of repeated searches from lesson `from`'s start, forward or
// backward, until the first find comes round again (at most `limit`).
std::vector<Find> Walk(uint8_t* pattern, PatternScript script, uint16_t from, bool forward,
                       int limit) {
    std::vector<Find> finds;
    Owned<uint8_t> shown(LoadLesson(from, nullptr));
    uint16_t lesson = from;
    SearchPoint point = forward ? kDocumentStart : kPastTheDocument;
    for (int i = 0; i < limit; ++i) {
        SearchFind find{};
        const int32_t result =
            forward ? FindNextMatch(shown.get(), lesson, point, pattern, script, &find)
                    : FindPreviousMatch(shown.get(), lesson, point, pattern, script, &find);
        if (result != kFindFound) {
            EXPECT_EQ(result, kFindNone);
            break;
        }
        if (find.document != nullptr) {
            // A find in another lesson comes with that lesson, the caller's own.
            Owned<uint8_t> fresh(LoadLesson(find.lesson, nullptr));
            const uint8_t* end = fresh.get();
            DocumentRecord record{};
            while (ReadRecord(end, &record))
                end = record.next;
            EXPECT_EQ(
                std::memcmp(find.document, fresh.get(), static_cast<size_t>(end - fresh.get()) + 1),
                0);
            shown.reset(find.document);
            lesson = find.lesson;
        }
        const Find f{find.lesson, find.offset, find.length};
        if (!finds.empty() && f == finds.front())
            break;
        finds.push_back(f);
        const uint16_t first = static_cast<uint16_t>(find.offset - find.length + 1);
        point = forward ? AfterMatch(first, find.offset) : AtMatch(first, find.offset);
    }
    return finds;
}

// Searches forward and backward find the same the first time (every lesson
// decoded) and after it (the decoded lessons kept); a change of almanac and
// a search out of memory let them go.
TEST_F(SearchScanTest, KeptLessonsChangeNoFindAndAreReleased) {
    const int64_t before = AllocLiveBlocks();
    uint8_t pattern[kSearchPatternSize] = {};
    PatternScript script = PatternScript::kEveryRecord;
    ASSERT_EQ(PatternFromReadingText(u"the Lord", pattern, &script), kOk);
    for (const bool forward : {true, false}) {
        SCOPED_TRACE(forward ? "forward" : "backward");
        ReleaseDecodedLessons();
        const auto cold = Walk(pattern, script, 40, forward, 60);
        EXPECT_GT(AllocLiveBlocks(), before) << "the decoded lessons are kept";
        const auto warm = Walk(pattern, script, 40, forward, 60);
        EXPECT_GE(cold.size(), 20u);
        EXPECT_EQ(warm, cold);
    }

    // Memory short: the search that ran out lets the kept lessons go.
    SearchFind find{};
    AllocFailAfter(0);
    EXPECT_EQ(FindNextMatch(nullptr, 0, kDocumentStart, pattern, script, &find), kNoMemory);
    AllocFailAfter(-1);
    EXPECT_EQ(AllocLiveBlocks(), before);

    // The almanac going: the lessons decoded from it go with it.
    ASSERT_EQ(FindNextMatch(nullptr, 0, kDocumentStart, pattern, script, &find), kFindFound);
    Free(find.document);
    EXPECT_GT(AllocLiveBlocks(), before);
    ReleaseAlmanac();
    EXPECT_EQ(AllocLiveBlocks(), before);
    SearchFind none{};
    EXPECT_EQ(FindNextMatch(nullptr, 0, kDocumentStart, pattern, script, &none), kFindNone)
        << "nothing is found in an almanac no longer installed";
}

}  // namespace
}  // namespace tav::test
