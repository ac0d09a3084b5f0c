// Painting, scrolling and tapping an outline view; opening and closing
// groups, revealing a lesson and keeping the expansion across a new layout.
#include <gtest/gtest.h>

#include "outline/outline_fixture.h"

namespace tav::test {
namespace {

// A group holding a lesson, an open nested group of two lessons and one
// more lesson; then a closed group with a hidden lesson. One line each.
//   0 group 101  level 0  open     "a"
//   1 lesson 1   level 1           "b"
//   2 group 102  level 1  open     "c"
//   3 lesson 2   level 2           "d"
//   4 lesson 3   level 2           "e"
//   5 lesson 4   level 1           "f"
//   6 group 103  level 0  closed   "g"
//   7 lesson 5   level 1  hidden   "h"
IndexBuilder Nested() {
    // Laid out 240 wide, each one-letter name takes one line, so entry i is record i; the seven
    // shown ones draw as rows 0 to 6, and lesson 5 stays hidden under closed group 103.
    IndexBuilder doc;
    doc.Add(Group(101), kShownOpen, 0, "a");
    doc.Add(Lesson(1), kShown, 1, "b");
    doc.Add(Group(102), kShownOpen, 1, "c");
    doc.Add(Lesson(2), kShown, 2, "d");
    doc.Add(Lesson(3), kShown, 2, "e");
    doc.Add(Lesson(4), kShown, 1, "f");
    doc.Add(Group(103), kShown, 0, "g");
    doc.Add(Lesson(5), kHidden, 1, "h");
    return doc;
}

// Helpers that turn a drawn row number into the entry behind it, going by the shown bits and
// view->topLine.
class OutlineInteractionTest : public OutlineTest {
  protected:
    // A tap on the text of the k-th drawn row.
    int32_t TapRow(int32_t k) {
        // k must be a row that is drawn. The tap lands one pixel right of the text's left edge, at
        // the row's middle y.
        const uint32_t i = DrawnEntry(k);
        return HitTestOutline(view, EntryX(view->entries[i]) + 1, RowY(k));
    }
    // The entry drawn in row k.
    uint32_t DrawnEntry(int32_t k) const {
        // Rows are counted from -topLine so that, after scrolling, the first shown entry on the
        // page is row 0. With topLine 2, the third shown entry answers k 0.
        int32_t row = -static_cast<int32_t>(view->topLine);
        for (uint32_t i = 0; i < view->entryCount; ++i) {
            if (!Shown(i))
                continue;
            if (row == k)
                return i;
            ++row;
        }
        // No shown entry falls in row k.
        return view->entryCount;
    }
    // Each StretchBlt is one marker glyph, so their objects in call order give the markers drawn.
    std::vector<SurfaceObject> MarkersDrawn() const {
        std::vector<SurfaceObject> out;
        for (const SurfaceCall& c : surface.CallsOf(SurfaceOp::StretchBlt))
            out.push_back(c.object);
        return out;
    }
};

TEST_F(OutlineInteractionTest, PaintDrawsShownLinesWithTheirMarkers) {
    MakeView(240, 200, 0, 20);
    ASSERT_EQ(Layout(Nested()), 0);
    // Clearing first leaves only the paint's own calls to count.
    surface.calls.clear();
    ASSERT_EQ(PaintOutline(view), 0);
    EXPECT_EQ(view->paintedCount, 7);

    // A single white fill covers the whole view height, y 20 to 220.
    const std::vector<SurfaceCall> fills = surface.CallsOf(SurfaceOp::FillRect);
    ASSERT_EQ(fills.size(), 1u);
    EXPECT_EQ(fills[0].rect.top, 20);
    EXPECT_EQ(fills[0].rect.bottom, 220);
    EXPECT_EQ(fills[0].value, static_cast<int32_t>(kWhite));

    const std::vector<SurfaceCall> text = surface.CallsOf(SurfaceOp::DrawText);
    const std::vector<SurfaceCall> blits = surface.CallsOf(SurfaceOp::StretchBlt);
    ASSERT_EQ(text.size(), 7u);
    ASSERT_EQ(blits.size(), 7u);
    // Open groups 101 and 102 get the expanded marker, closed group 103 the collapsed one, and
    // lessons the page marker.
    const SurfaceObject expectedMarker[] = {
        Marker(kMarkerExpanded), Marker(kMarkerPage), Marker(kMarkerExpanded), Marker(kMarkerPage),
        Marker(kMarkerPage),     Marker(kMarkerPage), Marker(kMarkerCollapsed)};
    const int32_t level[] = {0, 1, 1, 2, 2, 1, 0};
    for (int k = 0; k < 7; ++k) {
        SCOPED_TRACE(k);
        const int32_t right = 240 - level[k] * 13;
        EXPECT_EQ(text[k].rect.left, right - kChar);
        EXPECT_EQ(text[k].rect.right, right);
        EXPECT_EQ(text[k].rect.top, 20 + k * kLine);
        // The band right of the text: 4 pixels gap, then the 9-pixel glyph,
        // centred down the 16-pixel line.
        EXPECT_EQ(blits[k].object, expectedMarker[k]);
        EXPECT_EQ(blits[k].rect.left, right + 4);
        EXPECT_EQ(blits[k].rect.right, right + 13);
        EXPECT_EQ(blits[k].rect.top, 20 + k * kLine + 3);
        EXPECT_EQ(blits[k].rect.bottom, 20 + k * kLine + 12);
        EXPECT_EQ(blits[k].value, static_cast<int32_t>(kSourceCopy));
    }
    // Outline text is Hebrew: letters at the view's letter base.
    EXPECT_EQ(text[0].text, std::u16string(1, static_cast<char16_t>(1488)));
}

TEST_F(OutlineInteractionTest, ARecordOfSeveralLinesHasOneMarkerAndScrollsByLines) {
    // A three-line lesson between two one-line records, in a view of two lines.
    MakeView(3 * kChar + 13, 2 * kLine);
    IndexBuilder doc;
    doc.Add(Group(1), kShownOpen, 0, "a");
    doc.Add(Lesson(2), kShown, 1, "ccc bbb aaa");
    doc.Add(Lesson(3), kShown, 1, "d");
    ASSERT_EQ(Layout(doc), 0);
    EXPECT_EQ(view->shownCount, 5);
    EXPECT_EQ(view->lastTopLine, 3);

    surface.calls.clear();
    PaintOutline(view);
    EXPECT_EQ(MarkersDrawn(),
              (std::vector<SurfaceObject>{Marker(kMarkerExpanded), Marker(kMarkerPage)}));
    surface.calls.clear();
    // topLine 1 puts the lesson's first and second lines on the page.
    ScrollOutline(view, 1);
    EXPECT_EQ(view->topLine, 1);
    EXPECT_EQ(view->paintedCount, 2);
    EXPECT_EQ(MarkersDrawn(), std::vector<SurfaceObject>{Marker(kMarkerPage)})
        << "one marker beside the record's first drawn line";
    EXPECT_EQ(surface.CallsOf(SurfaceOp::DrawText).size(), 2u);
    surface.calls.clear();
    // topLine 2 starts the page at the lesson's second line.
    ScrollOutline(view, 1);
    EXPECT_EQ(MarkersDrawn(), std::vector<SurfaceObject>{Marker(kMarkerPage)})
        << "a record whose first drawn line is its second still gets its marker";
}

TEST_F(OutlineInteractionTest, MarkersThatWereNotLoadedAreLeftOut) {
    // Set before MakeView, which points the view at this array. An object of 0 counts as not
    // loaded, so the four lessons draw no page marker.
    markers[kMarkerPage] = 0;
    MakeView(240, 200);
    ASSERT_EQ(Layout(Nested()), 0);
    surface.calls.clear();
    PaintOutline(view);
    EXPECT_EQ(MarkersDrawn(),
              (std::vector<SurfaceObject>{Marker(kMarkerExpanded), Marker(kMarkerExpanded),
                                          Marker(kMarkerCollapsed)}));
    EXPECT_EQ(surface.CallsOf(SurfaceOp::DrawText).size(), 7u) << "the text is drawn all the same";
}

TEST_F(OutlineInteractionTest, PaintColoursByStyleAndRestoresTheSurface) {
    MakeView(240, 200);
    IndexBuilder doc;
    doc.Add(Group(1), 0xC0 | 0x0C, 0, "a");  // large and bold: blue
    doc.Add(Lesson(2), kShown, 1, "b");
    ASSERT_EQ(Layout(doc), 0);
    view->reverse = true;
    // The colour set here must be the surface's text colour again once the paint is done, whatever
    // colours the rows used.
    surface.SetTextColor(0x123456);
    surface.calls.clear();
    PaintOutline(view);
    const std::vector<SurfaceCall> text = surface.CallsOf(SurfaceOp::DrawText);
    ASSERT_EQ(text.size(), 2u);
    // Style 0x0C draws blue and style 1 black.
    EXPECT_EQ(text[0].textColour, kBlue);
    EXPECT_EQ(text[1].textColour, kBlack);
    EXPECT_EQ(surface.TextColour(), 0x123456u);
}

TEST_F(OutlineInteractionTest, ScrollingStaysWithinTheShownLines) {
    IndexBuilder doc;
    // Ten one-line lessons: at height 64 four fit, so the last top line is 10 - 4 = 6; at height
    // 200 all fit and it is 0.
    for (uint16_t i = 1; i <= 10; ++i)
        doc.Add(Lesson(i), kShown, 1, "a");
    struct Case {
        int32_t height;
        uint16_t top;
        int32_t delta;
        uint16_t after;
        bool repaints;
        const char* why;
    } cases[] = {
        {200, 0, 1, 0, false, "everything fits: nothing moves"},
        {4 * kLine, 0, -1, 0, false, "up at the top line 0"},
        {4 * kLine, 6, 1, 6, false, "down at the last top line"},
        {4 * kLine, 0, 1, 1, true, "one line down"},
        {4 * kLine, 2, 100, 6, true, "held at the last top line"},
        {4 * kLine, 5, -100, 0, true, "held at 0"},
    };
    // Each case gets a fresh view and layout, then sets topLine directly as its starting line,
    // without scrolling.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        MakeView(240, c.height);
        ASSERT_EQ(Layout(doc), 0);
        view->topLine = c.top;
        surface.calls.clear();
        ScrollOutline(view, c.delta);
        EXPECT_EQ(view->topLine, c.after);
        // A FillRect marks a repaint. Only a move of topLine repaints; a scroll held where it was
        // does not.
        EXPECT_EQ(!surface.CallsOf(SurfaceOp::FillRect).empty(), c.repaints);
    }
}

TEST_F(OutlineInteractionTest, ATopLinePastTheShownLinesIsPulledBackByThePaint) {
    // Three lines high with seven shown gives a last top line of 7 - 3 = 4.
    MakeView(240, 3 * kLine);
    ASSERT_EQ(Layout(Nested()), 0);
    view->topLine = 4;
    // Closing group 101 hides entries 1 to 5, leaving rows for 0 and 6 only.
    ToggleOutlineGroup(view, 0);  // five lines go: two are left
    EXPECT_EQ(view->shownCount, 2);
    EXPECT_EQ(view->lastTopLine, 0);
    EXPECT_EQ(view->topLine, 0) << "the toggle's paint pulled it back";
}

TEST_F(OutlineInteractionTest, WhatATapAnswers) {
    MakeView(240, 200, 0, 10);
    ASSERT_EQ(Layout(Nested()), 0);
    // Level 2 puts the text's right edge at 240 - 26 = 214, so "d" spans 206..214 and its band
    // reaches 227. Group 102 at level 1 ends its text at 227 and its band at 240. Rows start at y
    // 10, so the seven rows end at 122: y 123 is inside the view but below them.
    const int32_t textOfD = 240 - 26 - kChar;  // lesson 2, level 2, row 3
    struct Case {
        int32_t x, y;
        int32_t result;
        const char* why;
    } cases[] = {
        {textOfD, RowY(3), 2, "the text of a lesson entry: its number"},
        {textOfD + kChar + 13, RowY(3), 2, "13 pixels right of the text: the marker"},
        {textOfD + kChar + 14, RowY(3), 0, "the indent right of a lesson's marker"},
        {textOfD - 1, RowY(3), 0, "left of the text"},
        {240 - 13 - 1, RowY(2), -102, "the text of a group: opened or closed"},
        {240 - 5, RowY(2), -102, "the marker of a group"},
        {240, RowY(0), -101, "the view's right edge is inside"},
        {241, RowY(0), 0, "right of the view"},
        {100, 9, 0, "above the view"},
        {100, 10 + 7 * kLine + 1, kOutlineMissedRows, "below the last drawn row"},
        {100, 210, kOutlineMissedRows, "the view's bottom edge is inside"},
        {232, 10 + kLine, -101, "y at a row's bottom is that row's"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        // A tap on a group toggles it and answers minus its number, so each case starts from a
        // fresh layout.
        ASSERT_EQ(Layout(Nested()), 0);  // each case from the document's own state
        EXPECT_EQ(HitTestOutline(view, c.x, c.y), c.result);
    }
}

TEST_F(OutlineInteractionTest, ATapOnALessonChangesNothing) {
    MakeView(240, 200);
    ASSERT_EQ(Layout(Nested()), 0);
    const std::string before = ShownMap();
    surface.calls.clear();
    // Tapping a lesson answers its number, here 1, and draws nothing.
    EXPECT_EQ(TapRow(1), 1);
    EXPECT_EQ(ShownMap(), before);
    EXPECT_TRUE(surface.calls.empty()) << "nothing repainted";
}

TEST_F(OutlineInteractionTest, ClosingAndOpeningNestedGroups) {
    MakeView(240, 200);
    ASSERT_EQ(Layout(Nested()), 0);
    EXPECT_EQ(ShownMap(), "#######.");

    // Closing hides every entry after the group up to the next level-0 entry: entries 1 to 5.
    // Entry 7 was hidden already.
    EXPECT_EQ(ToggleOutlineGroup(view, 0), -101);
    EXPECT_EQ(ShownMap(), "#.....#.") << "everything at the members' level or deeper goes";
    EXPECT_FALSE(Expanded(0));
    EXPECT_TRUE(Expanded(2)) << "the nested group keeps its expanded bit";
    EXPECT_EQ(view->shownCount, CountShown());

    EXPECT_EQ(ToggleOutlineGroup(view, 0), -101);
    // Opening shows only the level-1 entries 1, 2 and 5; entries 3 and 4 stay hidden even though
    // group 102 kept its expanded bit.
    EXPECT_EQ(ShownMap(), "###..##.") << "only the members' own level comes back";
    surface.calls.clear();
    PaintOutline(view);
    // Entries 0, 1 and 2 are the first three shown and each draws one marker, so index 2 is group
    // 102's.
    EXPECT_EQ(MarkersDrawn()[2], Marker(kMarkerExpanded))
        << "the nested group shows expanded with its members hidden";

    EXPECT_EQ(ToggleOutlineGroup(view, 2), -102);
    EXPECT_EQ(ShownMap(), "###..##.") << "closing it changes only its marker";
    EXPECT_FALSE(Expanded(2));
    EXPECT_EQ(ToggleOutlineGroup(view, 2), -102);
    EXPECT_EQ(ShownMap(), "#######.");
    EXPECT_TRUE(Expanded(2));

    // Opening group 103 shows lesson 5, which the document stored hidden.
    EXPECT_EQ(ToggleOutlineGroup(view, 6), -103);
    EXPECT_EQ(ShownMap(), "########") << "the closed group opens";
    EXPECT_EQ(view->shownCount, CountShown());
}

TEST_F(OutlineInteractionTest, AGroupOfSeveralLinesFindsItsMembersBehindThem) {
    // The group's record breaks into two lines; its members are at level 1.
    MakeView(2 * kChar, 200);
    IndexBuilder doc;
    doc.Add(Group(5), kShownOpen, 0, "bb aa");
    doc.Add(Lesson(1), kShown, 1, "x");
    doc.Add(Group(6), kShown, 0, "y");
    ASSERT_EQ(Layout(doc), 0);
    ASSERT_EQ(ShownMap(), "####");
    EXPECT_EQ(ToggleOutlineGroup(view, 0), -5);
    EXPECT_EQ(ShownMap(), "#..#") << "the continuation line closes with the members";
    EXPECT_EQ(ToggleOutlineGroup(view, 0), -5);
    EXPECT_EQ(ShownMap(), "#.##") << "opening shows the members' level only";
}

TEST_F(OutlineInteractionTest, TheIndentRightOfAMarkerTogglesAGroupOnly) {
    MakeView(240, 200);
    IndexBuilder doc;
    doc.Add(Group(7), kShownOpen, 3, "a");  // text 193..201, marker band to 214
    doc.Add(Lesson(1), kShown, 4, "b");
    doc.Add(9, kShown, 3, "c");  // a heading
    ASSERT_EQ(Layout(doc), 0);
    // x 230 lies in the indent right of the band that ends at 214. For the group it toggles,
    // hiding the level-4 lesson, so the heading moves up to row 1.
    EXPECT_EQ(HitTestOutline(view, 230, RowY(0)), -7);
    EXPECT_EQ(ShownMap(), "#.#");
    EXPECT_EQ(HitTestOutline(view, 230, RowY(1)), 0) << "a heading's indent does nothing";
}

TEST_F(OutlineInteractionTest, ToggleOfRecordNumberZeroAnswersZero) {
    MakeView(240, 200);
    IndexBuilder doc;
    // Group number 0 answers -0, the same 0 a miss gives, so only the shown map tells that it
    // toggled.
    doc.Add(Group(0), kShownOpen, 0, "a");
    doc.Add(Lesson(1), kShown, 1, "b");
    ASSERT_EQ(Layout(doc), 0);
    EXPECT_EQ(TapRow(0), 0);
    EXPECT_EQ(ShownMap(), "#.") << "it toggled all the same";
}

TEST_F(OutlineInteractionTest, AHeadingThatIsNoGroupTogglesFromItsTextOnly) {
    MakeView(240, 200);
    IndexBuilder doc;
    doc.Add(9, kShownOpen, 0, "a");  // neither group nor lesson
    doc.Add(Lesson(1), kShown, 1, "b");
    ASSERT_EQ(Layout(doc), 0);
    // x 239 is on the level-0 text, 232..240. The heading answers minus its id, 9, and its open
    // bit closes lesson 1 as a group's would.
    EXPECT_EQ(HitTestOutline(view, 239, RowY(0)), -9);
    EXPECT_EQ(ShownMap(), "#.");
    surface.calls.clear();
    PaintOutline(view);
    // It draws the page marker, not a group's.
    EXPECT_EQ(MarkersDrawn(), std::vector<SurfaceObject>{Marker(kMarkerPage)});
}

// A hidden line whose record has StyleCode 0 and only the shown bit has
// attribute 0, the value that ends a document: walks must not stop there.
TEST_F(OutlineInteractionTest, AHiddenLineOfStyleZeroEndsNoWalk) {
    MakeView(240, 200);
    IndexBuilder doc;
    doc.Add(Group(101), kShownOpen, 0, "a");
    // Attribute 0x80 is shown with style 0. Once hidden, this entry's attribute becomes 0, yet
    // group 102, which then moves up to row 1, must still be reached after it.
    doc.Add(Lesson(1), 0x80, 1, "b");
    doc.Add(Group(102), kShown, 0, "c");
    doc.Add(Lesson(2), kHidden, 1, "d");
    ASSERT_EQ(Layout(doc), 0);
    ToggleOutlineGroup(view, 0);
    EXPECT_EQ(view->entries[1].attribute, 0);
    EXPECT_EQ(ShownMap(), "#.#.");
    EXPECT_EQ(TapRow(1), -102) << "the group after it is still drawn and tapped";
    EXPECT_EQ(ShownMap(), "#.##");
    surface.calls.clear();
    PaintOutline(view);
    EXPECT_EQ(view->paintedCount, 3);
}

TEST_F(OutlineInteractionTest, RevealingALessonThreeLevelsDown) {
    MakeView(240, 200);
    IndexBuilder doc;
    doc.Add(Group(10), kShown, 1, "a");       // 0 enclosing, level 1, closed
    doc.Add(Group(11), kHiddenOpen, 2, "b");  // 1 enclosing, level 2
    doc.Add(Lesson(6), kHidden, 3, "c");      // 2
    // These 29 characters need 232 pixels, but level 3 leaves 240 - 39 = 201, so the lesson breaks
    // into entries 3 and 4.
    doc.Add(Lesson(7), kHidden, 3,            // 3, 4: the lesson, two lines
            "cccccccccccc cccccccccccccccc");
    doc.Add(Lesson(8), kHidden, 3, "d");  // 5 the record after it
    doc.Add(Lesson(9), kHidden, 3, "e");  // 6
    doc.Add(Group(12), kHidden, 2, "f");  // 7
    ASSERT_EQ(Layout(doc), 0);
    ASSERT_EQ(ShownMap(), "#.......");

    // Revealing shows group 11, both lines of lesson 7 and the record after it, entry 5; lesson 6
    // and entries 6 and 7 stay hidden.
    RevealLesson(view, 7);
    EXPECT_EQ(ShownMap(), "##.###..");
    EXPECT_EQ(view->shownCount, CountShown());
    EXPECT_FALSE(Expanded(1)) << "a group revealed hidden shows the collapsed marker";

    const std::string before = ShownMap();
    RevealLesson(view, 7);
    RevealLesson(view, 99);
    RevealLesson(view, 0);
    EXPECT_EQ(ShownMap(), before) << "shown already, absent, or no lesson: nothing changes";
}

TEST_F(OutlineInteractionTest, RevealFindsTheFirstEntryOfTheLesson) {
    // As with the bookmarks page in front: the lesson's first entry is
    // shown already, so its place further down stays hidden.
    MakeView(240, 200);
    IndexBuilder doc;
    doc.Add(Group(0x877), kShownOpen, 1, "a");
    doc.Add(Lesson(7), kShown, 2, "b");
    doc.Add(Group(1), kShown, 1, "c");
    doc.Add(Lesson(7), kHidden, 2, "d");
    ASSERT_EQ(Layout(doc), 0);
    // Lesson 7 is both entry 1, already shown, and entry 3, hidden. The reveal goes by the first,
    // so nothing changes.
    RevealLesson(view, 7);
    EXPECT_EQ(ShownMap(), "###.");
}

TEST_F(OutlineInteractionTest, ExpansionIsKeptAcrossANewLayout) {
    MakeView(240, 200);
    ASSERT_EQ(Layout(Nested()), 0);
    ToggleOutlineGroup(view, 6);  // open group 3
    ToggleOutlineGroup(view, 2);  // close group 2
    ASSERT_EQ(ShownMap(), "###..###");

    // Status starts at 1, so reading back 0 shows that the save wrote it.
    int32_t status = 1;
    uint16_t* saved = SaveOutlineExpansion(view, &status);
    ASSERT_NE(saved, nullptr);
    EXPECT_EQ(status, 0);
    // Resizing lays the document out again from its stored attributes, dropping the toggles. The
    // restore then adds group 103's expansion back, while group 102, open in the document, stays
    // open.
    EXPECT_EQ(SetOutlineSize(view, 120, 200), 0);
    EXPECT_EQ(ShownMap(), "#######.") << "the document's own state";
    EXPECT_EQ(RestoreOutlineExpansion(view, saved), 0);
    // The caller frees the saved list with Free.
    Free(saved);
    EXPECT_EQ(ShownMap(), "########");
    EXPECT_TRUE(Expanded(6)) << "the group opened before";
    EXPECT_TRUE(Expanded(2)) << "only bits are added: the document opens group 2";
    EXPECT_EQ(view->shownCount, CountShown());
    EXPECT_EQ(EntryIndent(*view, view->entries[3]), 26);
    // At width 120, entry 3 at level 2 has x = 120 - 26 - 8 = 86.
    EXPECT_EQ(EntryX(view->entries[3]), 120 - 26 - kChar) << "laid out at the new width";
}

TEST_F(OutlineInteractionTest, RestoringAddsOnlyAndStopsAtARecordNotFound) {
    MakeView(240, 200);
    ASSERT_EQ(Layout(Nested()), 0);
    ToggleOutlineGroup(view, 0);
    ASSERT_EQ(ShownMap(), "#.....#.");
    // Lesson 1 stands before the place the cursor reached: not found in order.
    const uint16_t list[] = {Group(103), kIndexExpanded, Lesson(5), 0, Lesson(1), 0, 0};
    // The list runs as id and bits pairs closed by a 0. Group 103 gets its expanded bit and lesson
    // 5 under it is shown. Lesson 1 lies before entry 7, where the search stands, so the restore
    // stops there and still answers 0.
    EXPECT_EQ(RestoreOutlineExpansion(view, list), 0);
    EXPECT_EQ(ShownMap(), "#.....##");
    EXPECT_TRUE(Expanded(6));
    EXPECT_FALSE(Expanded(0)) << "nothing is taken away";
    EXPECT_EQ(view->shownCount, CountShown());
    // A null list answers -1.
    EXPECT_EQ(RestoreOutlineExpansion(view, nullptr), -1);

    // A fresh view without a layout has no document, so saving gives null and restoring gives -1.
    MakeView(240, 200);
    EXPECT_EQ(SaveOutlineExpansion(view), nullptr) << "no document";
    EXPECT_EQ(RestoreOutlineExpansion(view, list), -1);
}

TEST_F(OutlineInteractionTest, SavingWithoutMemorySaysSo) {
    MakeView(240, 200);
    ASSERT_EQ(Layout(Nested()), 0);
    // With every allocation failing, the save answers null and writes -2 to status.
    AllocFailAlways();
    int32_t status = 0;
    EXPECT_EQ(SaveOutlineExpansion(view, &status), nullptr);
    // Failures are turned off again before the checks, so later allocations go through.
    AllocFailAfter(-1);
    EXPECT_EQ(status, -2);
}

}  // namespace
}  // namespace tav::test
