// Laying an IndexDocument out: indents by level, breaking from the stored
// end, the shown count and last top line, and what the layout refuses.
#include <gtest/gtest.h>

#include <algorithm>

#include "outline/outline_fixture.h"

namespace tav::test {
namespace {

// Reverses a copy byte by byte; records store their text in display order, so the cases are
// written in reading order and reversed on the way in and out.
std::string Reversed(std::string s) {
    std::reverse(s.begin(), s.end());
    return s;
}

// The indent is 13 pixels a level while it stays below the width of 240; from level 19 on (19 * 13
// = 247) it falls back to 0.
TEST_F(OutlineTest, EachLevelIndentsThirteenPixelsFromTheRightEdge) {
    struct Case {
        uint8_t level;
        int32_t indent;
        const char* why;
    } cases[] = {
        {0, 0, "level 0 ends at the right edge"},
        {1, 13, "one level"},
        {2, 26, "level 2 in 240 pixels ends 26 from the edge"},
        {18, 234, "the last level whose indent is below the width"},
        {19, 0, "an indent not smaller than the width is replaced by 0"},
        {255, 0, "the deepest level"},
    };
    // A left offset of 10 must move every entry by 10 without changing its indent.
    for (const int32_t left : {0, 10}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(c.why);
            MakeView(240, 200, left);
            IndexBuilder doc;
            // A one-byte text keeps the record to one line exactly one character wide.
            doc.Add(Lesson(1), kShown, c.level, "a");
            ASSERT_EQ(Layout(doc), 0);
            ASSERT_EQ(view->entryCount, 1);
            const OutlineEntry& e = view->entries[0];
            EXPECT_EQ(e.width, kChar);
            // The entry ends indent pixels short of the right edge: for left 10 and level 2 it
            // starts at 10 + 240 - 26 - kChar.
            EXPECT_EQ(EntryX(e), left + 240 - c.indent - kChar);
            EXPECT_EQ(EntryIndent(*view, e), c.indent);
            EXPECT_EQ(e.height, kLine);
            EXPECT_EQ(e.id, Lesson(1));
            EXPECT_EQ(e.attribute, kShown);
        }
    }
}

// Records are stored in display order; the tests give the reading order
// (the stored text reversed) and the lines as they read, from the top.
TEST_F(OutlineTest, RecordsBreakAtTheLastSpaceThatFitsFromTheStoredEnd) {
    struct Case {
        const char* why;
        int32_t width;
        uint8_t level;
        std::string reading;
        std::vector<std::string> lines;
    } cases[] = {
        // "aaaa bbbb cccc" in 11 characters
        //           ^ the fit ends inside "cccc": back to the space before it
        {"a word that does not fit moves to the next line",
         11 * kChar,
         0,
         "aaaa bbbb cccc",
         {"aaaa bbbb", "cccc"}},
        {"the fit ends right at a space", 11 * kChar, 0, "aaaaaaaaaaa bb", {"aaaaaaaaaaa", "bb"}},
        {"spaces at a break all belong to no line",
         11 * kChar,
         0,
         "aaaaaaaaaaa    bb",
         {"aaaaaaaaaaa", "bb"}},
        {"a word wider than the width is cut where it stops fitting",
         11 * kChar,
         0,
         "aaaaaaaaaaaaaaa bb",
         {"aaaaaaaaaaa", "aaaa bb"}},
        {"the level's indent narrows the width",
         11 * kChar + 13,
         1,
         "aaaa bbbb cccc",
         {"aaaa bbbb", "cccc"}},
        {"spaces at the end of the stored text make no line", 11 * kChar, 0, "   abc", {"abc"}},
        {"a record of spaces alone makes no line", 11 * kChar, 0, "    ", {}},
        {"not one byte fits: one byte a line, so the layout ends",
         kChar / 2,
         0,
         "abc",
         {"a", "b", "c"}},
        {"not one byte fits at this level", 13 + kChar / 2, 1, "ab c", {"a", "b", "c"}},
    };
    // In "aaaaaaaaaaaaaaa bb" no space lies within the first 11 characters, so the line is cut
    // after them and the remaining seven, "aaaa bb", fit on the next.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        MakeView(c.width, 200);
        IndexBuilder doc;
        doc.Add(Group(1), kShown, 0, "x");
        // Add returns where the lesson's stored text begins; no line may start before it.
        const uint16_t offset = doc.Add(Lesson(2), kShown, c.level, Reversed(c.reading));
        ASSERT_EQ(Layout(doc), 0);
        // One entry for the group plus one per line, so a record of spaces alone adds none.
        ASSERT_EQ(view->entryCount, c.lines.size() + 1);
        // end starts one past the last stored byte and drops to each line's start, so lines never
        // overlap and run towards the stored start; the first line of "aaaa bbbb cccc" is its last
        // nine stored bytes.
        uint32_t end = offset + static_cast<uint32_t>(c.reading.size());
        for (size_t i = 0; i < c.lines.size(); ++i) {
            SCOPED_TRACE(i);
            const OutlineEntry& e = view->entries[i + 1];
            EXPECT_EQ(Reversed(Text(static_cast<uint32_t>(i + 1))), c.lines[i]);
            // Each line is one range of stored bytes, going towards the
            // stored start from line to line.
            EXPECT_LE(e.start + e.length, end);
            EXPECT_GE(e.start, offset);
            end = e.start;
            // Only the bytes a line keeps count, so spaces dropped at a break add no width.
            EXPECT_EQ(e.width, static_cast<int32_t>(c.lines[i].size()) * kChar);
            EXPECT_EQ(EntryIndent(*view, e), c.level * 13);
            EXPECT_EQ(e.id, Lesson(2));
        }
    }
}

TEST_F(OutlineTest, ShownCountAndLastTopLine) {
    // One group line, a lesson of three lines and a hidden lesson: 4 shown
    // lines of 16 pixels.
    IndexBuilder doc;
    doc.Add(Group(1), kShownOpen, 0, "g");
    doc.Add(Lesson(2), kShown, 1, "ccc bbb aaa");
    doc.Add(Lesson(3), kHidden, 1, "d");
    // The cases follow lastTop = 4 - height / 16, never below 0: 63 pixels hold 3 whole lines,
    // leaving 1 to scroll, and 15 hold none, leaving all 4.
    struct Case {
        int32_t height;
        uint16_t lastTop;
        const char* why;
    } cases[] = {
        {200, 0, "everything fits: no scrolling"},
        {64, 0, "exactly four lines"},
        {63, 1, "a pixel less: one line to scroll"},
        {32, 2, "two lines; the hidden line takes no room"},
        {15, 4, "not one line fits"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        // The level-1 indent leaves room for three characters a line, so "ccc bbb aaa" breaks at
        // each space.
        MakeView(3 * kChar + 13, c.height);
        ASSERT_EQ(Layout(doc), 0);
        // One mark per entry: the group, the lesson's three lines, then the hidden lesson, which
        // has an entry but no shown line.
        EXPECT_EQ(ShownMap(), "####.") << "the lesson breaks into three lines";
        EXPECT_EQ(view->shownCount, 4);
        EXPECT_EQ(view->lastTopLine, c.lastTop);
    }
}

TEST_F(OutlineTest, StyleCodesSelectTheirFontsAndLineHeights) {
    // A large bold heading (StyleCode 0x0C) in a font of its own height.
    surface.metricsByHeight[20] = FakeMetrics{10, 24, 12, 19};
    MakeView(240, 200);
    IndexBuilder doc;
    doc.Add(Group(1), 0x80 | 0x0C, 0, "abc");
    doc.Add(Lesson(2), kShown, 1, "abc");
    ASSERT_EQ(Layout(doc), 0);
    EXPECT_EQ(view->entries[0].height, 24);
    EXPECT_EQ(view->entries[0].width, 30);
    EXPECT_EQ(view->entries[1].height, kLine);
    // The second font the surface was asked to create is the heading's.
    const LogicalFont large = surface.FontOf(surface.CallsOf(SurfaceOp::CreateFont)[1].object);
    EXPECT_EQ(large.height, 20);
    EXPECT_EQ(large.weight, kWeightBold);
}

TEST_F(OutlineTest, WhatTheLayoutRefusesLeavesTheViewAsItWas) {
    IndexBuilder good;
    good.Add(Group(1), kShownOpen, 0, "g");
    good.Add(Lesson(2), kShown, 1, "a");
    const std::vector<uint8_t> bytes = good.Bytes();

    IndexBuilder emptyFirst;
    emptyFirst.Add(Group(1), kShown, 0, "");
    emptyFirst.Add(Lesson(2), kShown, 1, "a");
    // 6000 records of 11 bytes make 66,000 bytes, and the five zero bytes after them 66,005, past
    // 65,535.
    std::vector<uint8_t> huge;
    for (int i = 0; i < 6000; ++i) {
        const uint8_t record[] = {0x02, 0x40, 0x81, 0x01, 'a', 'b', 'c', 'd', 'e', 'f', 0};
        huge.insert(huge.end(), std::begin(record), std::end(record));
    }
    huge.insert(huge.end(), 5, 0);
    // The good document ends in its end record's five bytes: dropping five removes it, six also
    // the zero ending the last text, three leaves it without its attribute, and two keeps the
    // three bytes that suffice.
    std::vector<uint8_t> cut(bytes.begin(), bytes.end() - 5);        // no end record
    std::vector<uint8_t> cutInText(bytes.begin(), bytes.end() - 6);  // last text unended
    std::vector<uint8_t> endRecordCut(bytes.begin(),
                                      bytes.end() - 3);  // end record's attribute missing
    std::vector<uint8_t> endRecordShort(bytes.begin(),
                                        bytes.end() - 2);  // enough: attribute 0 there

    struct Case {
        const char* why;
        std::vector<uint8_t> document;
        int32_t result;
    } cases[] = {
        {"the first attribute byte is 0", {1, 0, 0, 0, 'a', 0, 0, 0, 0, 0, 0}, kMalformed},
        {"the first text is empty", emptyFirst.Bytes(), kMalformed},
        {"no end record inside its bytes", cut, kMalformed},
        {"its last text runs to the end", cutInText, kMalformed},
        {"the end record's attribute lies outside", endRecordCut, kMalformed},
        {"more than 65,535 bytes", huge, kMalformed},
        {"an end record of three bytes is enough", endRecordShort, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        MakeView(240, 200);
        ASSERT_EQ(Layout(good), 0);
        view->topLine = 1;
        const IndexDocument before = view->document;
        // On success the view holds the copy's bytes; on refusal they stay the test's to free.
        const IndexDocument refused = IndexBuilder::Copy(c.document);
        EXPECT_EQ(LayoutOutline(view, refused), c.result);
        if (c.result == 0) {
            EXPECT_EQ(view->document.bytes, refused.bytes);
            continue;
        }
        Free(refused.bytes);
        EXPECT_EQ(view->document.bytes, before.bytes);
        EXPECT_EQ(view->entryCount, 2);
        EXPECT_EQ(view->shownCount, 2) << "the shown count still matches the lines";
        EXPECT_EQ(view->topLine, 1);
    }

    MakeView(240, 200);
    EXPECT_EQ(LayoutOutline(view, IndexDocument{}), kNoDocument);
    EXPECT_EQ(LayoutOutline(nullptr, IndexDocument{}), kMissing);
    EXPECT_EQ(SetOutlineSize(nullptr, 10, 10), kMissing);
    EXPECT_EQ(SetOutlineSize(view, 100, 100), kNoDocument) << "a fresh view has none";
    EXPECT_EQ(PaintOutline(view), -1);
    EXPECT_EQ(CreateOutlineView(nullptr, SurfaceRect{0, 0, 10, 10}, FontSpec{}, 0), nullptr);
}

TEST_F(OutlineTest, TheTableGrowsPastItsFirstCapacity) {
    FontSpec font{};
    font.asciiBase = 1488;
    view = CreateOutlineView(&surface, SurfaceRect{0, 0, 240, 100}, font, 0);
    ASSERT_NE(view, nullptr);
    // With capacity 0 the view has no table until the first layout allocates one.
    EXPECT_EQ(view->entries, nullptr) << "capacity 0: the table comes with the first layout";
    IndexBuilder doc;
    for (uint16_t i = 1; i <= 300; ++i)
        doc.Add(Lesson(i), i % 2 == 0 ? kShown : kHidden, 1, "abc");
    ASSERT_EQ(Layout(doc), 0);
    EXPECT_EQ(view->entryCount, 300);
    EXPECT_GE(view->capacity, 300);
    EXPECT_EQ(view->shownCount, 150);
    EXPECT_EQ(view->entries[299].id, Lesson(300));
    // The table ends one entry past the last, with attribute 0.
    EXPECT_EQ(view->entries[300].attribute, 0) << "the terminating entry";
    // The view is 100 pixels high, so the last top line leaves 100 / kLine whole lines below it.
    EXPECT_EQ(view->lastTopLine, 150 - 100 / kLine);
}

TEST_F(OutlineTest, RunningOutOfMemoryLeavesAViewThatShowsNothing) {
    IndexBuilder doc;
    for (uint16_t i = 1; i <= 200; ++i)
        doc.Add(Lesson(i), kShown, 1, "abc def");
    bool sawFailure = false;
    bool sawSuccess = false;
    // Failing the n-th allocation for each n walks the failure through view creation, the document
    // copy and the layout, until n passes them all and the layout succeeds.
    for (int32_t n = 0; n < 400; ++n) {
        SCOPED_TRACE(n);
        FontSpec font{};
        font.asciiBase = 1488;
        // Released before counting so a buffer kept from an earlier round neither counts as live
        // nor shifts which allocation fails.
        ReleaseConversionBuffer(&gConversion);
        const int64_t live = AllocLiveBlocks();
        AllocFailAfter(n);
        view = CreateOutlineView(&surface, SurfaceRect{0, 0, 240, 100}, font, 1);
        if (view == nullptr) {
            AllocFailAfter(-1);
            EXPECT_EQ(AllocLiveBlocks(), live);
            continue;
        }
        // Take copies the document into an allocated block, so the failure may fall here before
        // the layout runs.
        const IndexDocument bytes = doc.Take();  // may itself be the failing block
        if (bytes.bytes == nullptr) {
            AllocFailAfter(-1);
            DestroyOutlineView(view);
            view = nullptr;
            continue;
        }
        const int32_t result = LayoutOutline(view, bytes);
        AllocFailAfter(-1);
        if (result == 0) {
            sawSuccess = true;
            // Each record makes at least one line, and a failed measurement still advances one
            // byte a line, so entries may grow but never drop below 200.
            EXPECT_GE(view->entryCount, 200) << "a measurement without memory takes one byte";
        } else {
            sawFailure = true;
            EXPECT_EQ(result, kNoMemory);
            // A layout failed for memory keeps neither the document nor any entry, so the test
            // frees the bytes itself and the view paints and hits nothing.
            EXPECT_EQ(view->document.bytes, nullptr) << "the document stays the caller's";
            EXPECT_EQ(view->entryCount, 0);
            EXPECT_EQ(view->shownCount, 0);
            EXPECT_EQ(PaintOutline(view), -1);
            EXPECT_EQ(HitTestOutline(view, 100, 5), 0);
            Free(bytes.bytes);
        }
        DestroyOutlineView(view);
        view = nullptr;
        ReleaseConversionBuffer(&gConversion);
        EXPECT_EQ(AllocLiveBlocks(), live);
    }
    // Both outcomes must occur, or the range of n missed the failures or the success.
    EXPECT_TRUE(sawFailure);
    EXPECT_TRUE(sawSuccess);
}

}  // namespace
}  // namespace tav::test
