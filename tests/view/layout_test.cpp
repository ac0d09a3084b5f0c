#include "view/layout.h"

#include "store/display_text.h"
#include "view/view_fixture.h"

namespace tav::test {
namespace {

class LayoutTest : public ViewTest {
  protected:
    void SetUp() override {
        ViewTest::SetUp();
        MakeView(0, 0, 240, 294);
    }
};

struct Piece {
    uint16_t start;
    uint16_t length;
    uint16_t width;
};

// Left-to-right breaking of one record at offset 2; every character is 8 wide.
TEST_F(LayoutTest, BreaksAtSpacesAndAfterHyphens) {
    struct Case {
        const char* why;
        std::string text;
        std::string fits;  // the view is as wide as this string
        std::vector<Piece> lines;
    };
    const auto w = [this](const char* s) { return static_cast<uint16_t>(W(s)); };
    const Case cases[] = {
        // "one two-three four"   width of "one two-thr"
        //          ^     ^       after the hyphen, then before "four"
        {"hyphen keeps its place at the line end",
         "one two-three four",
         "one two-thr",
         {{2, 8, w("one two-")}, {10, 10, w("three four")}}},
        // "one two three"        width of "one tw"
        //     ^                  ends before the space; the next line skips it
        {"a break at a space ends the line before it",
         "one two three",
         "one tw",
         {{2, 3, w("one")}, {6, 3, w("two")}, {10, 5, w("three")}}},
        {"a word wider than the view is cut where the width ends",
         "abcdefghij kl",
         "abcd",
         {{2, 4, w("abcd")}, {6, 4, w("efgh")}, {10, 2, w("ij")}, {13, 2, w("kl")}}},
        {"leading spaces of every line are skipped",
         "   ab   cd",
         "ab ",
         {{5, 3, w("ab ")}, {10, 2, w("cd")}}},
        {"everything on one line", "short text", "short text and more", {{2, 10, w("short text")}}},
        {"spaces only make no line", "     ", "abc", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        MakeView(0, 0, W(c.fits), 294);
        DocBuilder doc;
        doc.Add(0x01, 0, c.text);
        ASSERT_EQ(Layout(doc), 0);
        const auto lines = Lines();
        ASSERT_EQ(lines.size(), c.lines.size());
        for (size_t i = 0; i < lines.size(); ++i) {
            SCOPED_TRACE(i);
            EXPECT_EQ(lines[i].start, c.lines[i].start);
            EXPECT_EQ(lines[i].length, c.lines[i].length);
            EXPECT_EQ(lines[i].width, c.lines[i].width);
            EXPECT_EQ(lines[i].height, 16);
            EXPECT_EQ(lines[i].x, 0);
        }
    }
}

TEST_F(LayoutTest, HebrewRunIsBrokenInReadingOrderAndRecordedAsStoredRanges) {
    // Ten text bytes at offset 100, a space at stored position 3:
    // stored "abc defghi", reading order "ihgfed cba".
    MakeView(0, 0, W("ihgfed"), 294);
    DocBuilder doc;
    doc.Add(0x01, 0, std::string(95, 'x'));
    ASSERT_EQ(doc.Add(0x11, 0, "abc defghi"), 100);
    ASSERT_EQ(Layout(doc), 0);
    std::vector<LineEntry> hebrew;
    for (const LineEntry& l : Lines()) {
        if (l.start >= 100)
            hebrew.push_back(l);
    }
    ASSERT_EQ(hebrew.size(), 2u);
    EXPECT_EQ(hebrew[0].start, 104);
    EXPECT_EQ(hebrew[0].length, 6);
    EXPECT_EQ(hebrew[1].start, 100);
    EXPECT_EQ(hebrew[1].length, 3);

    // Measured in reading order with the Hebrew letter base, never reversed.
    bool sawHebrew = false;
    for (const SurfaceCall& c : surface.CallsOf(SurfaceOp::Extent)) {
        if (!c.text.empty() && c.text[0] == 0x05D0 + ('i' - 'a')) {
            sawHebrew = true;
            EXPECT_EQ(c.text.substr(0, 6), u"\u05D8\u05D7\u05D6\u05D5\u05D4\u05D3");
        }
    }
    EXPECT_TRUE(sawHebrew);
}

TEST_F(LayoutTest, HebrewRunOfThreeWordsFirstLineIsTheStoredEnd) {
    // Reading order "ab cd ef" is stored "fe dc ba".
    MakeView(0, 0, W("ab cd"), 294);
    DocBuilder doc;
    const uint16_t at = doc.Add(0x11, 0, Stored("ab cd ef"));
    view->reverse = true;  // drawing would reverse; measuring never does
    ASSERT_EQ(Layout(doc), 0);
    const auto lines = Lines();
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0].start, at + 3);  // "dc ba"
    EXPECT_EQ(lines[0].length, 5);
    EXPECT_EQ(lines[1].start, at);  // "fe"
    EXPECT_EQ(lines[1].length, 2);
}

TEST_F(LayoutTest, HangingLabelsColumnWidthsAndPositions) {
    // tmMaxCharWidth 12: level 1 -> 12, level 2 -> 18, level 3 -> 24.
    struct {
        uint8_t level;
        uint16_t hang;
    } const cases[] = {{1, 12}, {2, 18}, {3, 24}};
    for (const auto& c : cases) {
        SCOPED_TRACE(int{c.level});
        MakeView(8, 0, 16 + c.hang + W("second "), 294);
        DocBuilder doc;
        const uint16_t at =
            doc.Add(0x01, static_cast<uint8_t>(c.level << 6 | 4), "1. second third fourth");
        ASSERT_EQ(Layout(doc), 0);
        const auto lines = Lines();
        ASSERT_GE(lines.size(), 2u);
        // The first line's slice starts at the label and counts the text after it.
        EXPECT_EQ(lines[0].start, at);
        EXPECT_EQ(lines[0].length, 6);  // "second"
        EXPECT_EQ(lines[0].hang, c.hang);
        EXPECT_EQ(lines[0].x, 8 + 4 + c.hang);
        for (size_t i = 1; i < lines.size(); ++i) {
            EXPECT_EQ(lines[i].hang, 0);
            EXPECT_EQ(lines[i].x, 8 + 4 + c.hang) << "later lines start at the column's far side";
        }
    }
}

TEST_F(LayoutTest, HangingHebrewLabelIsTheStoredEndAndNotInTheSlice) {
    MakeView(0, 0, 240, 294);
    DocBuilder doc;
    // Reading order "1 word more": label "1", stored "erom drow 1".
    const uint16_t at = doc.Add(0x11, 0x40, Stored("1 word more"));
    ASSERT_EQ(Layout(doc), 0);
    const auto lines = Lines();
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].start, at);
    EXPECT_EQ(lines[0].length, 9);  // "erom drow"
    EXPECT_EQ(lines[0].hang, 12);
    EXPECT_EQ(lines[0].x, 12);
}

TEST_F(LayoutTest, AlignmentPlacesLines) {
    struct {
        const char* why;
        uint8_t attribute;
        uint8_t parameter;
        int32_t x;
    } const cases[] = {
        {"right: 8 + 240 - 4 - 100", 0x21, 4, 144},
        {"centred: 8 + 4 + (240 - 4 - 100) / 2", 0x41, 4, 80},
        {"left", 0x01, 4, 12},
        {"0x60 counts as left", 0x61, 4, 12},
        {"right with a label column: 8 + 240 - (4 + 12) - 100", 0x21, 0x44, 132},
    };
    surface.charWidths[u'w'] = 10;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.why);
        MakeView(8, 0, 240, 294);
        DocBuilder doc;
        const bool hanging = (c.parameter & 0xC0) != 0;
        doc.Add(c.attribute, c.parameter, hanging ? "L wwwwwwwwww" : "wwwwwwwwww");
        ASSERT_EQ(Layout(doc), 0);
        ASSERT_EQ(view->lineCount, 1);
        EXPECT_EQ(view->lines[0].width, 100);
        EXPECT_EQ(view->lines[0].x, c.x);
    }
}

TEST_F(LayoutTest, RulesTakeOneLineOfTheCurrentFont) {
    struct {
        uint8_t attribute;
        uint8_t parameter;
        uint16_t x;
        uint16_t width;
    } const cases[] = {
        {0x07, 120, 8, 120},      {0x27, 120, 8 + 240 - 120, 120},
        {0x47, 120, 8 + 60, 120}, {0x07, 210, 8, 240},  // 100 percent
        {0x07, 255, 8, 240},                            // capped at the view width
        {0x07, 161, 8, 4},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(int{c.parameter});
        MakeView(8, 0, 240, 294);
        surface.metricsByHeight[20] = FakeMetrics{8, 24, 12, 20};
        DocBuilder doc;
        doc.Add(0x04, 0, "big");  // the rule keeps this font's height
        const uint16_t at = doc.Add(c.attribute, c.parameter, "");
        ASSERT_EQ(Layout(doc), 0);
        ASSERT_EQ(view->lineCount, 2);
        const LineEntry& rule = view->lines[1];
        EXPECT_EQ(rule.start, at);
        EXPECT_EQ(rule.length, 0);
        EXPECT_EQ(rule.x, c.x);
        EXPECT_EQ(rule.width, c.width);
        EXPECT_EQ(rule.height, 24);
        EXPECT_EQ(rule.attribute, c.attribute);
    }
}

TEST_F(LayoutTest, GapBitStandsOnlyOnARecordsLastLine) {
    MakeView(0, 0, W("aaa bbb"), 294);
    DocBuilder doc;
    doc.Add(0x81, 0, "aaa bbb ccc");  // two lines, the gap on the second
    doc.Add(0x81, 0, "    ");         // spaces only: no line, no gap row
    doc.Add(0x81, 0, "ddd        ");  // trailing spaces that do not fit: no gap
    doc.Add(0x87, 0, "");             // a rule of width 0: nothing
    doc.Add(0x81, 0, "eee");          // the last line loses its gap
    ASSERT_EQ(Layout(doc), 0);
    const auto lines = Lines();
    ASSERT_EQ(lines.size(), 4u);
    EXPECT_EQ(lines[0].attribute, 0x01);
    EXPECT_EQ(lines[1].attribute, 0x81);
    EXPECT_EQ(lines[2].attribute, 0x01);
    EXPECT_EQ(lines[3].attribute, 0x01);
    EXPECT_EQ(view->rowCount, 5) << "four lines and one gap row";
}

TEST_F(LayoutTest, ContinuationKeepsTheHangingIndentShiftedByItsIndentBits) {
    DocBuilder doc;
    doc.Add(0x01, 0x43, "1. first paragraph");
    doc.Add(0x01, 0x45, " goes on here");
    doc.Add(0x01, 0x45, "2. a fresh one");
    ASSERT_EQ(Layout(doc), 0);
    const auto lines = Lines();
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[0].x, 3 + 12);
    EXPECT_EQ(lines[1].x, 3 + 12 + 2) << "shifted by 5 - 3";
    EXPECT_EQ(lines[1].hang, 0) << "a continuation has no label";
    EXPECT_EQ(lines[2].x, 5 + 12);
    EXPECT_EQ(lines[2].hang, 12);
}

TEST_F(LayoutTest, LastTopRowFillsTheViewWithWholeRows) {
    surface.metrics.height = 20;
    struct {
        const char* why;
        int32_t gapFromEnd;  // which line from the end carries a gap (0: none)
        int32_t lastTopRowFromEnd;
    } const cases[] = {
        {"no gaps: five rows of 20 fill 100", 0, 5},
        {"the fifth line's gap row is the top", 5, 5},
        {"a gap on the fourth line from the end", 4, 5},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.why);
        MakeView(0, 0, 240, 100);
        DocBuilder doc;
        for (int i = 10; i >= 1; --i)
            doc.Add(i == c.gapFromEnd ? 0x81 : 0x01, 0, "line");
        ASSERT_EQ(Layout(doc), 0);
        EXPECT_EQ(view->lineCount, 10);
        EXPECT_EQ(view->rowCount, c.gapFromEnd != 0 ? 11 : 10);
        EXPECT_EQ(view->lastTopRow, view->rowCount - c.lastTopRowFromEnd);
    }
}

TEST_F(LayoutTest, TopLineForOffsetPicksTheFirstLineHoldingIt) {
    MakeView(0, 0, W("aaa bbb"), 40);
    DocBuilder doc;
    const uint16_t at = doc.Add(0x81, 0, "aaa bbb ccc ddd");
    doc.Add(0x01, 0, "eee fff ggg hhh iii jjj");
    ASSERT_EQ(Layout(doc), 0);
    // Lines: "aaa bbb" (at), "ccc ddd" (at + 8, gap), "eee fff", "ggg hhh", "iii jjj".
    EXPECT_EQ(view->lastTopRow, 4);
    struct {
        uint16_t offset;
        int32_t result;
        uint16_t topRow;
    } const cases[] = {
        {static_cast<uint16_t>(at + 7), 1, 0},  // the end of line 0 and not line 1
        {static_cast<uint16_t>(at + 8), 1, 1},
        {static_cast<uint16_t>(at + 18), 1, 3},  // "eee": after the gap row
        {static_cast<uint16_t>(at + 34), 1, 4},  // "iii": row 5, held at lastTopRow
        {5000, 0, 4},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.offset);
        EXPECT_EQ(TopLineForOffset(view, c.offset), c.result);
        EXPECT_EQ(view->topRow, c.topRow);
    }
}

// A hanging first line holds its label and the bytes after its slice's
// counted length too, so a search that ends there scrolls to it.
TEST_F(LayoutTest, TopLineForOffsetFindsTheLinesOfHangingLabels) {
    MakeView(0, 0, 240, 16 * 2);
    DocBuilder doc;
    doc.Add(0x01, 0, "top");
    const uint16_t ltr = doc.Add(0x01, 0x40, "12 left");        // length 4 ("left"), from the label
    const uint16_t rtl = doc.Add(0x11, 0x40, Stored("34 ab"));  // "ba" then the label "43"
    doc.Add(0x01, 0, "a");
    doc.Add(0x01, 0, "b");
    ASSERT_EQ(Layout(doc), 0);
    ASSERT_EQ(view->lastTopRow, 3);
    struct {
        const char* why;
        uint16_t offset;
        uint16_t topRow;
    } const cases[] = {
        {"the last byte of \"left\"", static_cast<uint16_t>(ltr + 6), 1},
        {"the HebrewRun's label", static_cast<uint16_t>(rtl + 4), 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.why);
        view->topRow = 0;
        EXPECT_EQ(TopLineForOffset(view, c.offset), 1);
        EXPECT_EQ(view->topRow, c.topRow);
    }
}

TEST_F(LayoutTest, RefusesMissingViewMissingAndMalformedDocuments) {
    EXPECT_EQ(LayoutDocument(nullptr, nullptr, PreviousDocument::kRelease), kMissing);

    DocBuilder good;
    good.Add(0x01, 0, "kept");
    ASSERT_EQ(Layout(good), 0);
    uint8_t* kept = view->document;
    view->highlightStart = 3;
    view->highlightEnd = 4;

    DocBuilder emptyFirst;
    emptyFirst.Add(0x01, 0, "");
    emptyFirst.Add(0x01, 0, "text");
    DocBuilder endFirst;  // nothing but the end marker
    for (const DocBuilder* bad : {&emptyFirst, &endFirst}) {
        EXPECT_EQ(Layout(*bad), kMalformed);
        EXPECT_EQ(view->document, kept) << "the previous document stays";
        EXPECT_EQ(view->highlightStart, 0);
    }

    DocBuilder onlyEmptyRule;
    onlyEmptyRule.Add(0x07, 0, "");
    ASSERT_EQ(Layout(onlyEmptyRule), 0);
    EXPECT_EQ(view->lineCount, 0);
    EXPECT_EQ(view->rowCount, 0);
    EXPECT_EQ(view->lastTopRow, 0);

    EXPECT_EQ(LayoutDocument(view, nullptr, PreviousDocument::kKeep), kNoDocument);
    EXPECT_NE(view->document, nullptr);
    EXPECT_EQ(LayoutDocument(view, nullptr, PreviousDocument::kRelease), kNoDocument);
    EXPECT_EQ(view->document, nullptr);
}

TEST_F(LayoutTest, OutOfMemoryStopsWithTheDocumentLeftToTheCaller) {
    DocBuilder doc;
    for (int i = 0; i < 200; ++i)
        doc.Add(0x01, 0, "line");
    doc.Add(0x11, 0, "abc");
    struct {
        const char* why;
        bool freshView;  // a view without a table, so the first allocation is the table
        int32_t failAfter;
    } const cases[] = {
        {"the first table", true, 0},
        {"growing the table past 128 lines", false, 0},
        {"the HebrewRun's reversed copy", false, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.why);
        MakeView(0, 0, 240, 294);
        // A first layout caches the fonts and sizes the conversion buffer, so
        // the allocation that fails is the one the case is about.
        DocBuilder warm;
        warm.Add(0x01, 0, "line");
        warm.Add(0x11, 0, "abc");
        ASSERT_EQ(Layout(warm), 0);
        if (c.freshView) {
            Free(view->lines);
            view->lines = nullptr;
            view->capacity = 0;
        }
        uint8_t* bytes = doc.Take();
        AllocFailAfter(c.failAfter);
        EXPECT_EQ(LayoutDocument(view, bytes, PreviousDocument::kRelease), kNoMemory);
        AllocFailAfter(-1);
        EXPECT_EQ(view->document, nullptr) << "the view did not take it";
        Free(bytes);  // the caller frees what was refused
    }
}

// A line into which nothing fits takes one character, so every character
// is laid out exactly once and the layout ends. A hanging label that leaves
// no room keeps its line (with an empty slice) and the text follows.
TEST_F(LayoutTest, ViewNarrowerThanACharacterTakesOneCharacterPerLine) {
    struct Line {
        int32_t record;  // 0: "ab cd" (left to right), 1: stored "ef gh" (a HebrewRun)
        uint16_t at;     // offset in the record's text
        uint16_t length;
        uint16_t hang;
    };
    // Plain: a b | c d, and the HebrewRun in reading order h g | f e.
    const std::vector<Line> plain = {{0, 0, 1, 0}, {0, 1, 1, 0}, {0, 3, 1, 0}, {0, 4, 1, 0},
                                     {1, 4, 1, 0}, {1, 3, 1, 0}, {1, 1, 1, 0}, {1, 0, 1, 0}};
    // Level 3 (a 24-pixel column): the label line with nothing after it,
    // then c | d; the Hebrew label "gh" stands after its empty slice, then f | e.
    const std::vector<Line> hanging = {{0, 0, 0, 24}, {0, 3, 1, 0}, {0, 4, 1, 0},
                                       {1, 2, 0, 24}, {1, 1, 1, 0}, {1, 0, 1, 0}};
    struct {
        const char* why;
        int32_t width;
        uint8_t parameter;
        const std::vector<Line>& lines;
    } const cases[] = {
        {"one pixel wide", 1, 0, plain},
        {"one pixel wide, hanging", 1, 0xC0, hanging},
        {"a label column as wide as the view, indent past it", 20, 0xFF, hanging},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.why);
        MakeView(0, 0, c.width, 294);
        DocBuilder doc;
        const uint16_t text[2] = {doc.Add(0x01, c.parameter, "ab cd"),
                                  doc.Add(0x11, c.parameter, "ef gh")};
        ASSERT_EQ(Layout(doc), 0);
        const std::vector<LineEntry> lines = Lines();
        ASSERT_EQ(lines.size(), c.lines.size());
        for (size_t i = 0; i < lines.size(); ++i) {
            SCOPED_TRACE(i);
            EXPECT_EQ(lines[i].start, text[c.lines[i].record] + c.lines[i].at);
            EXPECT_EQ(lines[i].length, c.lines[i].length);
            EXPECT_EQ(lines[i].hang, c.lines[i].hang);
            EXPECT_EQ(lines[i].width, 8 * lines[i].length);
        }
    }
}

TEST_F(LayoutTest, SelectsBackTheCallersFontAndSwitchesOnlyOnStyleChange) {
    DocBuilder doc;
    doc.Add(0x01, 0, "one");
    doc.Add(0x81, 0, "two");  // same StyleCode
    doc.Add(0x09, 0, "three");
    doc.Add(0x07, 50, "");  // a rule does not switch
    doc.Add(0x09, 0, "four");
    ASSERT_EQ(Layout(doc), 0);
    const auto selects = surface.CallsOf(SurfaceOp::Select);
    ASSERT_EQ(selects.size(), 3u);  // style 1, style 9, the caller's font back
    EXPECT_EQ(selects.back().object, RecordingSurface::kDefaultFont);
}

}  // namespace
}  // namespace tav::test
