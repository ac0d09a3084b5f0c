// The search pattern and the matcher: typed text to pattern bytes, the
// wildcard cases, the search order inside a document, and the matcher
// against a naive model on generated patterns and texts.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "fakes/core_fixture.h"
#include "search/matcher.h"
#include "view/view_fixture.h"

namespace tav::test {
namespace {

using Pattern = uint8_t[kSearchPatternSize];

std::string PatternBytes(const Pattern& pattern) {
    return reinterpret_cast<const char*>(pattern);
}

void SetPattern(Pattern& pattern, const std::string& bytes) {
    std::memset(pattern, 0, sizeof(Pattern));
    std::memcpy(pattern, bytes.data(), std::min(bytes.size(), sizeof(Pattern) - 1));
}

TEST(PatternFromText, LettersSpacesAndOtherUnits) {
    struct {
        const char* why;
        std::u16string typed;
        int32_t base;
        std::string bytes;
    } const cases[] = {
        {"letters at 1488, a run of spaces kept as one", u"\u05D0  \u05D1", 1488, "a b"},
        {"the last letter", u"\u05EA", 1488, "{"},
        {"letters at 224", u"\u00E0\u00FA", 224, "a{"},
        {"at 97 letters are their own bytes", u"ab", 97, "ab"},
        {"digits, wildcards and Latin keep their values", u"1?*x", 1488, "1?*x"},
        {"the order stays as typed", u"\u05D2\u05D1\u05D0", 1488, "cba"},
        {"outside the letters the low byte counts", u"\u05CF\u0141", 1488, "\xCF\x41"},
        {"a low byte of 0 ends the pattern", u"a\u0100b", 1488, "a"},
        {"three spaces and a trailing one", u"a   b ", 1488, "a b "},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.why);
        Pattern pattern;
        std::memset(pattern, 'Z', sizeof(pattern));  // stale bytes must not survive
        PatternFromText(c.typed.c_str(), c.base, pattern);
        EXPECT_EQ(PatternBytes(pattern), c.bytes);
        EXPECT_EQ(pattern[kSearchPatternSize - 1], 0);
    }
}

TEST(PatternFromText, NeverWritesMoreThan33Bytes) {
    const std::u16string typed(40, u'x');
    Pattern pattern;
    PatternFromText(typed.c_str(), 1488, pattern);
    EXPECT_EQ(PatternBytes(pattern), std::string(33, 'x'));
}

// Runs MatchBackward over `text` from `scan` (default: its last byte) and
// returns the matched bytes, or nullopt.
std::optional<std::string> Match(const std::string& patternBytes, const std::string& text,
                                 size_t scan = std::string::npos) {
    Pattern pattern;
    SetPattern(pattern, patternBytes);
    const auto* bytes = reinterpret_cast<const uint8_t*>(text.c_str());
    if (scan == std::string::npos)
        scan = text.empty() ? 0 : text.size() - 1;
    uint16_t length = 0xBEEF;
    const uint8_t* last = MatchBackward(bytes, pattern, bytes + scan, &length);
    EXPECT_EQ(PatternBytes(pattern), patternBytes) << "the pattern is put back";
    if (last == nullptr)
        return std::nullopt;
    const size_t end = static_cast<size_t>(last - bytes) + 1;
    EXPECT_LE(length, end);
    return text.substr(end - length, length);
}

TEST(MatchBackward, WildcardCases) {
    struct {
        const char* pattern;
        const char* text;
        std::optional<std::string> match;
    } const cases[] = {
        {"x?z", "xyz", "xyz"},
        {"x?z", "x z", "x z"},
        {"x?z", "xz", std::nullopt},
        {"x*z", "xz", "xz"},
        {"x*z", "xyz", "xyz"},
        {"x*z", "xyyyz", "xyyyz"},
        {"x*z", "x1z x2z", "x2z"},  // the nearest match from the end
        {"x*z", "xx1z", "x1z"},     // the '*' spans as little as it can
        {"a*b*c", "aXaYbZbc", "aYbZbc"},
        {"ab?", "abc", std::nullopt},  // the last byte is literal
        {"ab?", "xab?", "ab?"},
        {"ab*", "ab*", "ab*"},
        {"*b", "ab", std::nullopt},  // an empty part before the '*' is never found
        {"b", "abcb", "b"},
        {"?", "a?", "?"},
        {"a*b", "ax*b", "ax*b"},   // a '*' in the text is no reason to stop spanning
        {"a**b", "a*xb", "a*xb"},  // the part before a '*' is a pattern of its own
        {"a**b", "axb", std::nullopt},
        {"ab", "b", std::nullopt},  // the text runs out before the pattern
        {"", "abc", std::nullopt},  // an empty pattern matches nothing
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.pattern) + " in " + c.text);
        EXPECT_EQ(Match(c.pattern, c.text), c.match);
    }
}

TEST(MatchBackward, ScansFromTheStartTowardTheTextStart) {
    //                 0123456789
    const std::string text = "ab ab ab";
    EXPECT_EQ(Match("ab", text, 4), "ab");  // ends at 4
    EXPECT_EQ(Match("ab", text, 3), "ab");  // ends at 1
    EXPECT_EQ(Match("ab", text, 0), std::nullopt);
    // The scan may start on the text's terminating 0.
    EXPECT_EQ(Match("b", text, text.size()), "b");
}

// The model: the pattern as the matcher reads it, a list of parts separated
// by the '*' that the scan meets, each part with its last byte literal and
// '?' standing for any byte elsewhere. Every placement of the parts in order
// is tried; the match is the one that ends last at or before the scan start
// and, among those, starts last.
std::optional<std::vector<std::string>> Parts(const std::string& pattern) {
    if (pattern.empty())
        return std::nullopt;
    const size_t star =
        pattern.size() < 2 ? std::string::npos : pattern.find_last_of('*', pattern.size() - 2);
    if (star == std::string::npos)
        return std::vector<std::string>{pattern};
    auto head = Parts(pattern.substr(0, star));
    if (!head)
        return std::nullopt;
    head->push_back(pattern.substr(star + 1));
    return head;
}

bool PartEndsAt(const std::string& part, const std::string& text, int end) {
    const int first = end - static_cast<int>(part.size()) + 1;
    if (first < 0)
        return false;
    for (size_t k = 0; k < part.size(); ++k) {
        const char p = part[k];
        const char t = text[static_cast<size_t>(first) + k];
        const bool last = k + 1 == part.size();
        if (!(p == t || (!last && p == '?')))
            return false;
    }
    return true;
}

// The latest start (or, for the deliberately wrong model, the earliest) of
// parts[0..i] placed in order with parts[i] ending at `end`; -1 for none.
int Place(const std::vector<std::string>& parts, size_t i, const std::string& text, int end,
          bool latest) {
    if (!PartEndsAt(parts[i], text, end))
        return -1;
    const int start = end - static_cast<int>(parts[i].size()) + 1;
    if (i == 0)
        return start;
    int best = -1;
    for (int e = start - 1; e >= 0; --e) {
        const int found = Place(parts, i - 1, text, e, latest);
        if (found >= 0 && (best < 0 || (latest ? found > best : found < best)))
            best = found;
    }
    return best;
}

// `latest` false gives a wrong model in which every '*' spans as much as it
// can, to prove that the generated cases tell the two apart.
std::optional<std::string> Model(const std::string& pattern, const std::string& text, int scan,
                                 bool latest = true) {
    const auto parts = Parts(pattern);
    if (!parts)
        return std::nullopt;
    for (int s = std::min(scan, static_cast<int>(text.size()) - 1); s >= 0; --s) {
        const int start = Place(*parts, parts->size() - 1, text, s, latest);
        if (start >= 0)
            return text.substr(static_cast<size_t>(start), static_cast<size_t>(s - start + 1));
    }
    return std::nullopt;
}

TEST(MatchBackward, AgreesWithTheNaiveModel) {
    std::mt19937 random(20240611);
    const std::string patternAlphabet = "ab?*";
    const std::string textAlphabet = "ab? *";
    int matched = 0;
    int told = 0;  // cases where the wrong model disagrees
    for (int round = 0; round < 20000; ++round) {
        std::string pattern(1 + random() % 6, ' ');
        for (char& c : pattern)
            c = patternAlphabet[random() % patternAlphabet.size()];
        std::string text(random() % 13, ' ');
        for (char& c : text)
            c = textAlphabet[random() % textAlphabet.size()];
        const int scan = text.empty() ? 0 : static_cast<int>(random() % (text.size() + 1));
        const auto expected = Model(pattern, text, scan);
        SCOPED_TRACE("pattern \"" + pattern + "\" text \"" + text + "\" scan " +
                     std::to_string(scan));
        ASSERT_EQ(Match(pattern, text, static_cast<size_t>(scan)), expected);
        matched += expected.has_value();
        told += Model(pattern, text, scan, false) != expected;
    }
    // The generated cases match often and tell a nearest '*' from a farthest.
    EXPECT_GT(matched, 1500);
    EXPECT_GT(told, 40);
}

class SearchInDocumentTest : public CoreTest {
  protected:
    Pattern pattern{};
    uint8_t* document = nullptr;

    void Build(const DocBuilder& doc) {
        Free(document);
        document = doc.Take();
    }
    void TearDown() override {
        Free(document);
        CoreTest::TearDown();
    }
    // The matched bytes from `start`, or "" for none.
    std::string Find(const char* bytes, uint16_t start, uint16_t* last = nullptr) {
        SetPattern(pattern, bytes);
        uint16_t length = 0;
        int32_t status = 1;
        const uint16_t at = SearchInDocument(document, start, pattern, &length, &status);
        EXPECT_EQ(status, kOk);
        if (last != nullptr)
            *last = at;
        if (at == 0)
            return "";
        return std::string(reinterpret_cast<const char*>(document) + at - length + 1, length);
    }
};

TEST_F(SearchInDocumentTest, MatchesStayInsideOneRecord) {
    DocBuilder doc;
    doc.Add(0x01, 0, "xab");
    doc.Add(0x07, 10, "");  // a rule
    doc.Add(0x01, 0, "cdx");
    Build(doc);
    EXPECT_EQ(Find("bc", 0), "");
    EXPECT_EQ(Find("b*c", 0), "");
    EXPECT_EQ(Find("x?", 0), "");  // "x" then the 0 of its record: not a byte of the text
    EXPECT_EQ(Find("dx", 0), "dx");
}

TEST_F(SearchInDocumentTest, OrderFromTheStartAndFromTheMiddleOfARecord) {
    DocBuilder doc;
    const uint16_t first = doc.Add(0x01, 0, "1a 2a");
    const uint16_t second = doc.Add(0x11, 0, "3a 4a");
    doc.Add(0x01, 0, "");
    const uint16_t fourth = doc.Add(0x01, 0, "5a");
    Build(doc);
    uint16_t last = 0;
    // From 0 the first record is searched first, from its end.
    EXPECT_EQ(Find("?a", 0, &last), "2a");
    EXPECT_EQ(last, first + 4);
    // From the middle of a record: the nearest match ending at or before the
    // start, then the later records each from their end.
    EXPECT_EQ(Find("?a", first + 3, &last), "1a");
    EXPECT_EQ(Find("?a", first + 1, &last), "1a");
    EXPECT_EQ(Find("?a", first, &last), "4a");
    EXPECT_EQ(last, second + 4);
    EXPECT_EQ(Find("?a", second + 2, &last), "3a");
    EXPECT_EQ(Find("?a", second - 1, &last), "4a") << "before a text: from its end";
    EXPECT_EQ(Find("?a", second + 5, &last), "4a") << "on its 0: from its end";
    EXPECT_EQ(Find("?a", second + 6, &last), "5a") << "past its 0: not searched";
    EXPECT_EQ(last, fourth + 1);
    EXPECT_EQ(Find("?a", 65535), "") << "beyond the document";
}

TEST_F(SearchInDocumentTest, NextSearchStartMovesOnFromEveryMatch) {
    DocBuilder doc;
    const uint16_t first = doc.Add(0x01, 0, "ab ab");
    const uint16_t second = doc.Add(0x01, 0, "ab");
    Build(doc);
    EXPECT_EQ(NextSearchStart(document, first + 3), first + 2);
    // At a record's first text byte the byte before is its ParameterByte,
    // from which the record would be searched from its end again.
    EXPECT_EQ(NextSearchStart(document, first), second - 2);
    EXPECT_EQ(NextSearchStart(document, second), second + 3) << "the end marker";
    EXPECT_EQ(NextSearchStart(document, 0), 65535);

    // Repeated searches visit every match once and end.
    SetPattern(pattern, "ab");
    std::vector<uint16_t> visited;
    uint16_t start = 0;
    uint16_t length = 0;
    for (uint16_t last; (last = SearchInDocument(document, start, pattern, &length)) != 0;) {
        const auto matchStart = static_cast<uint16_t>(last - length + 1);
        visited.push_back(matchStart);
        ASSERT_LE(visited.size(), 3u);
        start = NextSearchStart(document, matchStart);
    }
    EXPECT_EQ(visited, (std::vector<uint16_t>{static_cast<uint16_t>(first + 3), first, second}));
}

TEST_F(SearchInDocumentTest, RunningOutOfMemoryReportsNoMatch) {
    DocBuilder doc;
    doc.Add(0x01, 0, "ab");
    Build(doc);
    SetPattern(pattern, "ab");
    AllocFailAfter(0);
    uint16_t length = 7;
    int32_t status = 0;
    EXPECT_EQ(SearchInDocument(document, 0, pattern, &length, &status), 0);
    EXPECT_EQ(status, kNoMemory);
    EXPECT_EQ(length, 7) << "no length for no match";
}

}  // namespace
}  // namespace tav::test
