/*
 * Tests for painting a laid-out view, scrolling it and drawing its title banner, all checked
 * through the calls a recording surface keeps. Each test builds a document with DocBuilder and
 * runs Layout first, because painting needs the line table that Layout fills. It then clears the
 * recorded calls, so that only the calls made by PaintView, ScrollBy or ShowTitleBanner are
 * checked. Row positions follow the fake font height: 16 pixels unless a test sets
 * surface.metrics.height. Fill calls show what was erased, and text calls show what was drawn and
 * where.
 */
#include "view/paint.h"

#include "store/display_text.h"
#include "view/scrolling.h"
#include "view/view_fixture.h"

namespace tav::test {
namespace {

// Every test starts from a 240 by 294 view at the origin, and a test can call MakeView again for
// another size.
class PaintTest : public ViewTest {
  protected:
    void SetUp() override {
        ViewTest::SetUp();
        MakeView(0, 0, 240, 294);
    }
    // Highlighted runs are told apart from ordinary text only by their colours, blue on yellow, so
    // any other text drawn in that pair would be counted too.
    std::vector<SurfaceCall> Highlights() const {
        std::vector<SurfaceCall> out;
        for (const SurfaceCall& c : Drawn()) {
            if (c.bkColour == kYellow && c.textColour == kBlue)
                out.push_back(c);
        }
        return out;
    }
};

// The caller's text colour is set to an unusual value before painting, so the last check proves
// PaintView restores it rather than leaving black.
TEST_F(PaintTest, DrawsEachLineInItsFontAndColourAndRestoresEverything) {
    DocBuilder doc;
    doc.Add(0xCC, 0, "Title");  // blue, large, bold; gap
    doc.Add(0x01, 0, "plain text");
    doc.Add(0x11, 0, "cba");  // a HebrewRun
    ASSERT_EQ(Layout(doc), 0);
    surface.calls.clear();
    surface.SetTextColor(0x123456);
    ASSERT_EQ(PaintView(view, Background::kErase), 0);

    // With Background::kErase the whole view is filled once with the stock white brush before any
    // text is drawn.
    const auto fills = surface.CallsOf(SurfaceOp::FillRect);
    ASSERT_EQ(fills.size(), 1u);
    EXPECT_EQ(fills[0].object, RecordingSurface::kStockWhite);
    EXPECT_EQ(fills[0].rect.right, 240);
    EXPECT_EQ(fills[0].rect.bottom, 294);

    const auto drawn = Drawn();
    ASSERT_EQ(drawn.size(), 3u);
    EXPECT_EQ(drawn[0].text, u"Title");
    EXPECT_EQ(drawn[0].textColour, kBlue);
    EXPECT_EQ(drawn[0].logicalFont.height, 20);
    EXPECT_EQ(drawn[0].logicalFont.weight, 700);
    EXPECT_EQ(drawn[0].value, 0x0825);
    EXPECT_EQ(drawn[1].text, u"plain text");
    EXPECT_EQ(drawn[1].textColour, kBlack);
    // The title takes row 0 (0 to 16) and its gap row takes 16 to 32, so the plain line begins at
    // 32 and the HebrewRun at 48.
    EXPECT_EQ(drawn[1].rect.top, 32) << "below the title and its gap row";
    EXPECT_EQ(drawn[2].text, u"\u05D2\u05D1\u05D0") << "Hebrew letters at FontAsciiBase";
    EXPECT_EQ(drawn[2].rect.top, 48);
    const LineEntry& l = view->lines[1];
    EXPECT_EQ(drawn[1].rect.left, l.x);
    EXPECT_EQ(drawn[1].rect.right, l.x + l.width);
    EXPECT_EQ(drawn[1].rect.bottom, 32 + 16);
    // Four rows: three lines plus the title's gap row.
    EXPECT_EQ(view->rowsDrawn, 4);
    EXPECT_EQ(surface.TextColour(), 0x123456u);
}

TEST_F(PaintTest, RowsAndTopRow) {
    surface.metrics.height = 20;
    // Eight lines, lines 2 and 5 with the gap bit: ten rows.
    DocBuilder doc;
    for (int i = 0; i < 8; ++i)
        doc.Add(i == 2 || i == 5 ? 0x81 : 0x01, 0, "line " + std::to_string(i));
    struct {
        const char* why;
        int32_t height;
        uint16_t topRow;
        uint16_t topRowAfter;
        int32_t rowsDrawn;
        int32_t firstY;  // top of the first drawn line
        std::u16string first;
    } const cases[] = {
        {"everything", 200, 0, 0, 10, 0, u"line 0"},
        {"a top row on a gap row starts one row lower", 200, 3, 3, 6, 20, u"line 3"},
        {"a 20-pixel line does not fit the remaining 19", 39, 0, 0, 1, 0, u"line 0"},
        {"a top row past the end becomes lastTopRow", 60, 200, 7, 2, 20, u"line 6"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.why);
        MakeView(0, 0, 240, c.height);
        ASSERT_EQ(Layout(doc), 0);
        surface.calls.clear();
        view->topRow = c.topRow;
        ASSERT_EQ(PaintView(view, Background::kKeep), 0);
        EXPECT_EQ(view->topRow, c.topRowAfter);
        EXPECT_EQ(view->rowsDrawn, c.rowsDrawn);
        ASSERT_FALSE(Drawn().empty());
        EXPECT_EQ(Drawn()[0].text, c.first);
        EXPECT_EQ(Drawn()[0].rect.top, c.firstY);
    }
}

TEST_F(PaintTest, AScrollMovesTheLinesThatStayAndDrawsOnlyTheOthers) {
    surface.metrics.height = 16;
    surface.movesPixels = true;
    // Twelve lines, line 7 with the gap bit; six lines fit the 100 pixels.
    DocBuilder doc;
    for (int i = 0; i < 12; ++i)
        doc.Add(i == 7 ? 0x81 : 0x01, 0, "line " + std::to_string(i));
    struct {
        const char* why;
        uint16_t topRow;
        int32_t rows;
        SurfaceRect moved;  // the source rectangle
        int32_t dy;
        std::vector<std::u16string> drawn;
        std::vector<SurfaceRect> erased;
    } const cases[] = {
        {"one row down: line 6 comes in below",
         0,
         1,
         {10, 36, 250, 116},
         -16,
         {u"line 6"},
         {{10, 100, 250, 120}}},
        {"one row up: line 0 comes in above, line 6 goes",
         1,
         -1,
         {10, 20, 250, 100},
         16,
         {u"line 0"},
         {{10, 20, 250, 36}, {10, 116, 250, 120}}},
        {"three rows down, past a gap row",
         2,
         3,
         {10, 68, 250, 116},
         -48,
         {u"line 8", u"line 9"},
         {{10, 68, 250, 120}}},
        {"one row up onto a gap row: no line comes in",
         9,
         -1,
         {10, 20, 250, 84},
         16,
         {},
         {{10, 20, 250, 36}, {10, 100, 250, 120}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.why);
        MakeView(10, 20, 240, 100);
        ASSERT_EQ(Layout(doc), 0);
        view->topRow = c.topRow;
        // The first paint sets up the screen and the view state that the scroll then moves from,
        // and the recorded calls are cleared after it.
        ASSERT_EQ(PaintView(view, Background::kErase), 0);
        surface.calls.clear();
        ASSERT_EQ(ScrollBy(view, c.rows), 0);
        const std::vector<SurfaceCall> moves = surface.CallsOf(SurfaceOp::MovePixels);
        ASSERT_EQ(moves.size(), 1u);
        EXPECT_EQ(moves[0].rect.left, c.moved.left);
        EXPECT_EQ(moves[0].rect.top, c.moved.top);
        EXPECT_EQ(moves[0].rect.right, c.moved.right);
        EXPECT_EQ(moves[0].rect.bottom, c.moved.bottom);
        EXPECT_EQ(moves[0].value, c.dy);
        std::vector<std::u16string> drawn;
        for (const SurfaceCall& d : Drawn())
            drawn.push_back(d.text);
        EXPECT_EQ(drawn, c.drawn);
        const std::vector<SurfaceCall> fills = surface.CallsOf(SurfaceOp::FillRect);
        ASSERT_EQ(fills.size(), c.erased.size());
        for (size_t i = 0; i < fills.size(); ++i) {
            EXPECT_EQ(fills[i].rect.top, c.erased[i].top) << i;
            EXPECT_EQ(fills[i].rect.bottom, c.erased[i].bottom) << i;
        }
        // The page size follows the new page, as after a whole paint.
        const int32_t rowsMoved = view->rowsDrawn;
        view->shown.valid = false;
        surface.calls.clear();
        PaintView(view, Background::kErase);
        EXPECT_EQ(rowsMoved, view->rowsDrawn);
    }
}

// A 10-pixel view cannot hold one 16-pixel row, so the erase is the only call and no row is
// counted.
TEST_F(PaintTest, ViewTooLowDrawsOnlyTheErase) {
    MakeView(0, 0, 240, 10);
    DocBuilder doc;
    doc.Add(0x01, 0, "text");
    ASSERT_EQ(Layout(doc), 0);
    surface.calls.clear();
    EXPECT_EQ(PaintView(view, Background::kErase), 0);
    EXPECT_TRUE(Drawn().empty());
    EXPECT_EQ(surface.CallsOf(SurfaceOp::FillRect).size(), 1u);
    EXPECT_EQ(view->rowsDrawn, 0);
}

// The fixture's view has had no Layout, so it has neither a document nor a table. Both paint entry
// points return -1 for it, as they do for a null view, and touch the surface not at all.
TEST_F(PaintTest, NothingToPaintWithoutDocumentOrTable) {
    EXPECT_EQ(PaintView(nullptr, Background::kErase), -1);
    EXPECT_EQ(PaintView(view, Background::kErase), -1);
    EXPECT_EQ(PaintHighlight(view), -1);
    EXPECT_TRUE(surface.calls.empty());
}

// The rule's width is 120, so it runs from 60 to 180. Its top is the row's top plus half its
// 17-pixel height: 100 + 8 = 108, with integer division. The rectangle is one pixel high.
TEST_F(PaintTest, RuleIsAOnePixelBlackLineAtMidHeight) {
    MakeView(60, 100, 240, 100);
    surface.metrics.height = 17;
    DocBuilder doc;
    doc.Add(0x07, 120, "");
    ASSERT_EQ(Layout(doc), 0);
    surface.calls.clear();
    ASSERT_EQ(PaintView(view, Background::kKeep), 0);
    const auto rects = surface.CallsOf(SurfaceOp::Rectangle);
    ASSERT_EQ(rects.size(), 1u);
    EXPECT_EQ(rects[0].rect.left, 60);
    EXPECT_EQ(rects[0].rect.top, 108);
    EXPECT_EQ(rects[0].rect.right, 180);
    EXPECT_EQ(rects[0].rect.bottom, 109);
    EXPECT_EQ(rects[0].brush, RecordingSurface::kStockBlack);
    EXPECT_EQ(rects[0].penColour, kBlack);
}

// Parameter 0x84 gives hanging level 2 and indent 4.
TEST_F(PaintTest, HangingLabelsStandInTheirColumn) {
    DocBuilder doc;
    doc.Add(0x01, 0x84, "12 left to right");  // an 18-pixel column
    doc.Add(0x11, 0x84, Stored("34 ab cd"));  // reading order: label "34"
    ASSERT_EQ(Layout(doc), 0);
    surface.calls.clear();
    ASSERT_EQ(PaintView(view, Background::kKeep), 0);
    const auto drawn = Drawn();
    ASSERT_EQ(drawn.size(), 4u);
    const LineEntry& ltr = view->lines[0];
    EXPECT_EQ(drawn[0].text, u"12");
    // The left-to-right label stands at the column's left edge, hang pixels before the slice.
    EXPECT_EQ(drawn[0].rect.left, ltr.x - ltr.hang);
    EXPECT_EQ(drawn[0].rect.right - drawn[0].rect.left, W("12"));
    EXPECT_EQ(drawn[1].text, u"left to right");
    EXPECT_EQ(drawn[1].rect.left, ltr.x);

    // The HebrewRun's label is stored after its slice, so it is drawn to the right of the slice
    // and ends at x + width + hang.
    const LineEntry& rtl = view->lines[1];
    EXPECT_EQ(drawn[2].text, u"43") << "the label is stored after the slice";
    EXPECT_EQ(drawn[2].rect.right, rtl.x + rtl.width + rtl.hang)
        << "it ends at the far side of the column right of the slice";
    EXPECT_EQ(drawn[3].text, u"\u05D3\u05D2 \u05D1\u05D0");
    EXPECT_EQ(drawn[3].rect.left, rtl.x);
}

// A hanging HebrewRun paragraph of one word is its label alone: the label
// is drawn in its column, and so is one whose text does not fit beside it.
TEST_F(PaintTest, AHangingHebrewParagraphOfOneWordShowsItsLabel) {
    // Trailing spaces after the single word must not stop the label from being drawn.
    struct {
        const char* why;
        std::string stored;
        std::u16string label;
    } const cases[] = {
        {"one word", Stored("xy"), u"\u05E8\u05E7"},
        {"one word and spaces", Stored("xy  "), u"\u05E8\u05E7"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.why);
        DocBuilder doc;
        doc.Add(0x11, 0x84, c.stored);
        ASSERT_EQ(Layout(doc), 0);
        surface.calls.clear();
        ASSERT_EQ(PaintView(view, Background::kKeep), 0);
        const auto drawn = Drawn();
        ASSERT_FALSE(drawn.empty());
        EXPECT_EQ(drawn[0].text, c.label);
        const LineEntry& line = view->lines[0];
        EXPECT_EQ(drawn[0].rect.right, line.x + line.width + line.hang);
    }
}

// The second record starts at offset 8 and every character is 8 wide. Highlight 10 to 15 covers
// characters 2 to 6, and a range running past either end of the slice is cut to the slice: 6 to 12
// gives "abcd" at dx 0, and 26 to 40 gives "stuv" at dx 18.
TEST_F(PaintTest, HighlightIsDrawnBlueOnYellowWhereItsCharactersStand) {
    struct {
        const char* why;
        uint16_t start, end;
        std::u16string text;
        int32_t dx;  // in characters from the slice's left
    } const cases[] = {
        {"inside the slice", 10, 15, u"cdefg", 2},
        {"starting before the slice", 6, 12, u"abcd", 0},
        {"ending after it", 26, 40, u"stuv", 18},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.why);
        MakeView(0, 0, 240, 294);
        DocBuilder doc;
        doc.Add(0x01, 0, "xyz");
        ASSERT_EQ(doc.Add(0x01, 0, "abcdefghijklmnopqrstuv"), 8);
        ASSERT_EQ(Layout(doc), 0);
        surface.calls.clear();
        view->highlightStart = c.start;
        view->highlightEnd = c.end;
        ASSERT_EQ(PaintView(view, Background::kKeep), 0);
        const auto marked = Highlights();
        ASSERT_EQ(marked.size(), 1u);
        EXPECT_EQ(marked[0].text, c.text);
        EXPECT_EQ(marked[0].rect.left, view->lines[1].x + c.dx * 8);
        EXPECT_EQ(marked[0].rect.right - marked[0].rect.left,
                  static_cast<int32_t>(c.text.size()) * 8);
        // After the highlight pass, the text and background colours must be black on white again.
        EXPECT_EQ(surface.TextColour(), kBlack);
        EXPECT_EQ(surface.BkColour(), kWhite) << "the colours are set back";
    }
}

// Stored offsets 9 to 11 are the second and third characters. Unreversed, they stand one character
// in. With reverse set, the line is drawn backwards, so the same two characters are mirrored to
// three characters in.
TEST_F(PaintTest, HighlightOnAReversedHebrewLineIsMirrored) {
    DocBuilder doc;
    doc.Add(0x01, 0, "xyz");
    ASSERT_EQ(doc.Add(0x11, 0, "abcdef"), 8);
    ASSERT_EQ(Layout(doc), 0);
    view->highlightStart = 9;  // stored "bc"
    view->highlightEnd = 11;
    surface.calls.clear();

    ASSERT_EQ(PaintView(view, Background::kKeep), 0);
    ASSERT_EQ(Highlights().size(), 1u);
    EXPECT_EQ(Highlights()[0].rect.left, view->lines[1].x + 8) << "unreversed: after 'a'";

    view->reverse = true;  // the Reverse option
    surface.calls.clear();
    ASSERT_EQ(PaintView(view, Background::kKeep), 0);
    const auto marked = Highlights();
    ASSERT_EQ(marked.size(), 1u);
    // Drawn reversed the line reads "fedcba": "cb" stands 3 characters in.
    EXPECT_EQ(Drawn()[1].text, u"\u05D5\u05D4\u05D3\u05D2\u05D1\u05D0");
    EXPECT_EQ(marked[0].text, u"\u05D2\u05D1");
    EXPECT_EQ(marked[0].rect.left, view->lines[1].x + 3 * 8);
}

// A hanging first line shows more stored bytes than its length counts: a
// HebrewRun's label after its slice, a left-to-right label and its spaces
// before it. A highlight anywhere in them is drawn, and only there.
TEST_F(PaintTest, HighlightOnAHangingFirstLineReachesItsLabelAndItsLastBytes) {
    // The left-to-right first line starts at the label and counts 13 bytes, yet it shows bytes up
    // to ltr + 16. So bytes 14 and 15 lie past start + length and must still be highlighted.
    DocBuilder doc;
    const uint16_t ltr = doc.Add(0x01, 0x84, "12 left to right");  // slice "left to right"
    const uint16_t rtl = doc.Add(0x11, 0x84, Stored("34 ab cd"));  // stored "dc ba 43"
    ASSERT_EQ(Layout(doc), 0);
    ASSERT_EQ(view->lines[0].length, 13);
    ASSERT_EQ(view->lines[1].start, rtl);
    ASSERT_EQ(view->lines[1].length, 5);
    struct {
        const char* why;
        uint16_t start, end;
        std::u16string marked;
    } const cases[] = {
        {"the last bytes of the left-to-right slice", static_cast<uint16_t>(ltr + 14),
         static_cast<uint16_t>(ltr + 16), u"ht"},
        {"the HebrewRun's label alone", static_cast<uint16_t>(rtl + 6),
         static_cast<uint16_t>(rtl + 8), u"43"},
        {"the HebrewRun's slice leaves its label alone", static_cast<uint16_t>(rtl),
         static_cast<uint16_t>(rtl + 2), u"\u05D3\u05D2"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.why);
        view->highlightStart = c.start;
        view->highlightEnd = c.end;
        surface.calls.clear();
        ASSERT_EQ(PaintView(view, Background::kKeep), 0);
        const auto marked = Highlights();
        ASSERT_EQ(marked.size(), 1u);
        EXPECT_EQ(marked[0].text, c.marked);
    }
}

// The view is 240 wide and the title is 100 pixels wide, so the title is centred at (240 - 100) /
// 2 = 70 to 170.
TEST_F(PaintTest, TitleBannerBoxFramesFillAndText) {
    surface.metricsByHeight[14] = FakeMetrics{10, 12, 12, 10};  // the banner's small font
    MakeView(0, 0, 240, 300);
    DocBuilder doc;
    doc.Add(0xCC, 0, "0123456789");  // 100 pixels in the small font
    doc.Add(0x01, 0, "body");
    ASSERT_EQ(Layout(doc), 0);
    surface.calls.clear();
    ShowTitleBanner(view);

    const auto rects = surface.CallsOf(SurfaceOp::Rectangle);
    // Five frames, each one pixel inside the last: two red, one white and two blue. The yellow
    // fill sits one pixel inside the innermost frame.
    struct {
        Colour colour;
        SurfaceRect rect;
    } const frames[] = {
        {kRed, {54, 276, 186, 298}},  {kRed, {55, 277, 185, 297}},  {kWhite, {56, 278, 184, 296}},
        {kBlue, {57, 279, 183, 295}}, {kBlue, {58, 280, 182, 294}},
    };
    ASSERT_EQ(rects.size(), 5u);
    for (size_t i = 0; i < rects.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(rects[i].penColour, frames[i].colour);
        EXPECT_EQ(rects[i].rect.left, frames[i].rect.left);
        EXPECT_EQ(rects[i].rect.top, frames[i].rect.top);
        EXPECT_EQ(rects[i].rect.right, frames[i].rect.right);
        EXPECT_EQ(rects[i].rect.bottom, frames[i].rect.bottom);
    }
    const auto fills = surface.CallsOf(SurfaceOp::FillRect);
    ASSERT_EQ(fills.size(), 1u);
    EXPECT_EQ(fills[0].value, static_cast<int32_t>(kYellow));
    EXPECT_EQ(fills[0].rect.left, 59);
    EXPECT_EQ(fills[0].rect.top, 281);
    EXPECT_EQ(fills[0].rect.right, 181);
    EXPECT_EQ(fills[0].rect.bottom, 293);

    const auto drawn = Drawn();
    ASSERT_EQ(drawn.size(), 1u);
    const SurfaceCall& title = drawn[0];
    EXPECT_EQ(title.text, u"0123456789");
    EXPECT_EQ(title.rect.left, 70);
    EXPECT_EQ(title.rect.top, 281);
    EXPECT_EQ(title.rect.right, 170);
    EXPECT_EQ(title.rect.bottom, 293);
    EXPECT_EQ(title.textColour, kRed);
    EXPECT_EQ(title.bkColour, kYellow);
    EXPECT_EQ(title.logicalFont.height, 14);
    EXPECT_EQ(surface.TextColour(), kBlack) << "the banner leaves the text black";
}

// The view is as wide as ten characters. The title would be wider, so the box spans the whole view
// and the text is cut to ten characters. The box top is 300 - 2 * 16 - 12 = 256, with one 16-pixel
// row for each header record.
TEST_F(PaintTest, TitleBannerCutsAWideTitleAndConvertsEachRecordByItsOwnBase) {
    MakeView(0, 0, W("abcdefghij"), 300);
    DocBuilder doc;
    doc.Add(0xDC, 0, "abcdefghijklmn");  // a HebrewRun title wider than the view
    doc.Add(0xC1, 0, "abc");             // a left-to-right subtitle
    ASSERT_EQ(Layout(doc), 0);
    surface.calls.clear();
    ShowTitleBanner(view);
    const auto rects = surface.CallsOf(SurfaceOp::Rectangle);
    ASSERT_FALSE(rects.empty());
    EXPECT_EQ(rects[0].rect.left, 0);
    EXPECT_EQ(rects[0].rect.right, view->width) << "the box spans the view";
    EXPECT_EQ(rects[0].rect.top, 300 - 2 * 16 - 12);
    const auto drawn = Drawn();
    ASSERT_EQ(drawn.size(), 2u);
    EXPECT_EQ(drawn[0].text.size(), 10u) << "cut to what fits the view";
    // The title record is a HebrewRun, so its first stored byte is drawn at the Hebrew base, while
    // the subtitle keeps plain letters.
    EXPECT_EQ(drawn[0].text[0], u'\u05D0');
    EXPECT_EQ(drawn[1].text, u"abc");
    EXPECT_EQ(drawn[1].rect.top, drawn[0].rect.top + 16);
}

// A document with no header record gives no banner and makes no surface call at all.
TEST_F(PaintTest, NoBannerWithoutHeaderAndNoFillWithoutBrush) {
    DocBuilder plain;
    plain.Add(0x01, 0, "no header");
    ASSERT_EQ(Layout(plain), 0);
    surface.calls.clear();
    ShowTitleBanner(view);
    EXPECT_TRUE(surface.calls.empty());

    DocBuilder titled;
    titled.Add(0xC1, 0, "subtitle only");
    ASSERT_EQ(Layout(titled), 0);
    // When brushes and pens fail, no fill and no frames are drawn, but the subtitle is still
    // placed as though the frames were there.
    surface.failBrushes = true;
    surface.failPens = true;
    surface.calls.clear();
    ShowTitleBanner(view);
    EXPECT_TRUE(surface.CallsOf(SurfaceOp::FillRect).empty());
    EXPECT_TRUE(surface.CallsOf(SurfaceOp::Rectangle).empty());
    ASSERT_EQ(Drawn().size(), 1u);
    // Without pens the frames still take their 5 pixels.
    EXPECT_EQ(Drawn()[0].rect.top, 294 - 16 - 12 + 5);
}

}  // namespace
}  // namespace tav::test
