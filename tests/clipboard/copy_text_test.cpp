// The copy of a range of a document: where ranges start and end inside
// Hebrew runs (stored in display order, read from their end) and English
// paragraphs, across records, a single word, the reference line, the line
// attributes that Rich Text sets paragraphs by, and the verses --verses
// finds.

#include <string>
#include <vector>

#include "clipboard/copy_text.h"
#include "clipboard/rtf.h"
#include "fakes/core_fixture.h"
#include "fakes/every_allocation.h"
#include "platform/alloc.h"

namespace tav::test {
namespace {

using namespace std::string_literals;

// Record 0: the subtitle "Psalm 23".
// Record 1: Hebrew verse 1, right-aligned with a hanging label; read
//   "a bc" (alef, space, bet gimel), stored in display order "cb a".
// Record 2: Hebrew verse 2, read "b de", stored "ed b".
// Record 3: a centred rule of 4 hyphens.
// Record 4: English verse 1 with an indent of 2, "1 The Lord".
// Record 5: English verse 2 with the paragraph gap, "2 He maketh".
const std::string kLesson = "\xC1\x00"s + "Psalm 23\0"s +  //
                            "\x30\x40"s + "cb a\0"s +      //
                            "\x30\x40"s + "ed b\0"s +      //
                            "\x47\x04"s + "\0"s +          //
                            "\x01\x42"s + "1 The Lord\0"s + "\x81\x40"s + "2 He maketh\0"s;

constexpr ConversionMode kReading{kBaseUnicode, true};  // Hebrew runs in reading order
constexpr uint8_t kLeft = kAlignLeft;

class CopyTextTest : public CoreTest {
  protected:
    std::vector<uint8_t> doc;

    void SetUp() override {
        CoreTest::SetUp();
        doc.assign(kLesson.begin(), kLesson.end());
        doc.resize(kLesson.size() + 3, 0);
    }

    struct Made {
        std::u16string text;
        std::vector<uint8_t> attributes;
    };

    Made Copy(const DocumentRange* range, bool withReference, LineEnds ends = LineEnds::kLf) {
        CopyText copy{};
        const int result = withReference
                               ? MakeSelectionCopy(doc.data(), *range, kReading, ends, &copy)
                               : MakeCopyTextOf(doc.data(), range, kReading, ends, &copy);
        EXPECT_EQ(result, kOk);
        Made made;
        if (copy.text != nullptr)
            made.text = copy.text;
        if (copy.lineAttributes != nullptr)
            made.attributes.assign(copy.lineAttributes, copy.lineAttributes + copy.lineCount);
        ReleaseCopyText(&copy);
        return made;
    }
};

TEST_F(CopyTextTest, RangesTakeWhatTheyCoverInReadingOrder) {
    struct Case {
        const char* why;
        DocumentRange range;
        std::u16string text;
        std::vector<uint8_t> attributes;
    };
    const Case cases[] = {
        {"the lesson without its heading",
         {{1, 4}, {5, 11}},
         u"\u05D0 \u05D1\u05D2\n\u05D1 \u05D3\u05D4\n----\n  1 The Lord\n2 He maketh\n\n",
         {0x30, 0x30, 0x47, 0x01, 0x81, 0x81}},
        {"inside one Hebrew run and into the next: stored bytes before the start",
         {{1, 2}, {2, 2}},
         u"\u05D1\u05D2\n\u05D1 ",
         {0x30, 0x30}},
        {"inside English paragraphs: no indent after a cut start, no line end after a cut end",
         {{4, 2}, {5, 4}},
         u"The Lord\n2 He",
         {0x01, 0x81}},
        {"from a Hebrew run across a rule into English",
         {{2, 4}, {4, 1}},
         u"\u05D1 \u05D3\u05D4\n----\n  1",
         {0x30, 0x47, 0x01}},
        {"a single English word", {{4, 2}, {4, 5}}, u"The", {0x01}},
        {"the last Hebrew word, to its paragraph's end with the line end",
         {{1, 2}, {1, 0}},
         u"\u05D1\u05D2\n",
         {0x30}},
        {"the first Hebrew word of its paragraph", {{2, 4}, {2, 3}}, u"\u05D1", {0x30}},
        {"ends given the other way round", {{4, 5}, {4, 2}}, u"The", {0x01}},
        {"ending where the next paragraph starts takes none of it",
         {{4, 0}, {5, 0}},
         u"  1 The Lord\n",
         {0x01}},
        {"starting where a paragraph ends takes none of it", {{1, 0}, {2, 2}}, u"\u05D1 ", {0x30}},
        {"an empty range", {{4, 3}, {4, 3}}, u"", {}},
        {"offsets past a record's end are its end",
         {{4, 99}, {9, 0}},
         u"2 He maketh\n\n",
         {0x81, 0x81}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        const Made made = Copy(&c.range, false);
        EXPECT_EQ(made.text, c.text);
        EXPECT_EQ(made.attributes, c.attributes);
    }
}

TEST_F(CopyTextTest, TheWholeDocumentIsWhatPlainTextHasWithItsLineEnds) {
    const Made lf = Copy(nullptr, false);
    EXPECT_EQ(lf.text,
              u"Psalm 23\n\n\u05D0 \u05D1\u05D2\n\u05D1 \u05D3\u05D4\n----\n  1 The Lord\n"
              u"2 He maketh\n\n");
    EXPECT_EQ(lf.attributes,
              (std::vector<uint8_t>{0xC1, 0xC1, 0x30, 0x30, 0x47, 0x01, 0x81, 0x81}));
    const Made crlf = Copy(nullptr, false, LineEnds::kCrLf);
    EXPECT_EQ(crlf.text.substr(0, 10), u"Psalm 23\r\n");
    EXPECT_EQ(crlf.attributes, lf.attributes);
}

TEST_F(CopyTextTest, ASelectionEndsWithItsReference) {
    struct Case {
        const char* why;
        DocumentRange range;
        std::u16string text;
    };
    const Case cases[] = {
        {"two Hebrew verses",
         {{1, 2}, {2, 2}},
         u"\u05D1\u05D2\n\u05D1 \n\u2014 Psalm 23:1\u20132\n"},
        {"one word of one verse", {{4, 2}, {4, 5}}, u"The\n\u2014 Psalm 23:1\n"},
        {"verses of both languages: the lowest to the highest",
         {{2, 4}, {4, 1}},
         u"\u05D1 \u05D3\u05D4\n----\n  1\n\u2014 Psalm 23:1\u20132\n"},
        {"a selection that ends with its paragraph needs no line end of its own",
         {{5, 0}, {5, 11}},
         u"2 He maketh\n\n\u2014 Psalm 23:2\n"},
        {"no verse in the range: the chapter alone", {{3, 0}, {4, 0}}, u"----\n\u2014 Psalm 23\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        const Made made = Copy(&c.range, true);
        EXPECT_EQ(made.text, c.text);
        // The reference is a left-to-right line of its own.
        ASSERT_FALSE(made.attributes.empty());
        EXPECT_EQ(made.attributes.back(), kLeft);
    }
}

TEST_F(CopyTextTest, ReferencesOfLessonsWithoutASubtitleOrWithHebrewOne) {
    char16_t reference[64];
    const DocumentRange range{{0, 0}, {1, 1}};
    const std::string noSubtitle = "\x01\x40"s + "7 Seven\0\0\0\0"s;
    EXPECT_EQ(
        MakeReference(reinterpret_cast<const uint8_t*>(noSubtitle.data()), range, reference, 64),
        0u);
    EXPECT_EQ(reference[0], 0);
    // A Hebrew subtitle reads from its last stored byte.
    const std::string hebrew = "\xD1\x00"s + "ba\0"s + "\x01\x40"s + "12 Twelve\0\0\0\0"s;
    const size_t n =
        MakeReference(reinterpret_cast<const uint8_t*>(hebrew.data()), range, reference, 64);
    EXPECT_EQ(std::u16string(reference, n), u"\u2014 \u05D0\u05D1:12");
    // A buffer too small is filled and terminated, never overrun.
    char16_t small[5] = {1, 1, 1, 1, 1};
    EXPECT_EQ(MakeReference(doc.data(), DocumentRange{{4, 0}, {4, 3}}, small, 4), 3u);
    EXPECT_EQ(std::u16string(small, 4), std::u16string(u"\u2014 P\0", 4));
    EXPECT_EQ(small[4], 1);
}

TEST_F(CopyTextTest, VersesAreFoundInTheFirstPassageThatHoldsThem) {
    struct Case {
        int32_t first, last;
        bool found;
        DocumentRange range;
    };
    const Case cases[] = {
        {1, 2, true, {{1, 4}, {2, 0}}},  // the Hebrew: from the reading start of verse 1
        {2, 2, true, {{2, 4}, {2, 0}}},
        {1, 9, true, {{1, 4}, {2, 0}}},  // ends where verse 1 starts again in English
        {3, 4, false, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.first << "-" << c.last);
        DocumentRange range{};
        ASSERT_EQ(FindVerses(doc.data(), c.first, c.last, &range), c.found);
        if (!c.found)
            continue;
        EXPECT_EQ(range.from.record, c.range.from.record);
        EXPECT_EQ(range.from.offset, c.range.from.offset);
        EXPECT_EQ(range.to.record, c.range.to.record);
        EXPECT_EQ(range.to.offset, c.range.to.offset);
    }
}

TEST_F(CopyTextTest, RunningOutOfMemoryLeavesNothingBehind) {
    const DocumentRange range{{1, 2}, {5, 4}};
    ForEveryAllocationFailing([&](AllocationFailure& failure) {
        ReleaseConversionBuffer(&gConversion);
        CopyText copy{};
        failure.Arm();
        const int result = MakeSelectionCopy(doc.data(), range, kReading, LineEnds::kLf, &copy);
        failure.Disarm();
        if (failure.reached()) {
            EXPECT_EQ(result, kNoMemory);
            EXPECT_EQ(copy.text, nullptr);
            EXPECT_EQ(copy.lineAttributes, nullptr);
        }
        ReleaseCopyText(&copy);
    });
}

}  // namespace
}  // namespace tav::test
