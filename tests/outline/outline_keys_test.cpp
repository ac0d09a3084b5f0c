// The outline driven from the keyboard: the selection moving through the
// shown records with the view following, groups opened and closed, Enter,
// and jumps by a typed lesson number or the start of a name.
#include <gtest/gtest.h>

#include "fakes/every_allocation.h"
#include "outline/outline_keys.h"
#include "outline_fixture.h"
#include "platform/messages.h"

namespace tav::test {
namespace {

class OutlineKeysTest : public OutlineTest {
  protected:
    // Two books: the first open with three lessons around a closed group of
    // two, the second closed. Names are stored in display order: "ab" reads
    // as the letters b, a (U+05D1 U+05D0 at the Unicode base).
    IndexBuilder Books() {
        IndexBuilder doc;
        doc.Add(Group(100), kShownOpen, 0, "ba");  // 0: reads U+05D0 U+05D1
        doc.Add(Lesson(1), kShown, 1, "a");        // 1
        doc.Add(Lesson(2), kShown, 1, "b");        // 2
        doc.Add(Group(101), kShown, 1, "cg");      // 3: closed, reads U+05D6 U+05D2
        doc.Add(Lesson(119), kHidden, 2, "d");     // 4
        doc.Add(Lesson(120), kHidden, 2, "e");     // 5
        doc.Add(Lesson(3), kShown, 1, "f");        // 6
        doc.Add(Group(102), kShown, 0, "gc");      // 7: closed, reads U+05D2 U+05D6
        doc.Add(Lesson(11), kHidden, 1, "h");      // 8
        return doc;
    }

    void SetUp() override {
        OutlineTest::SetUp();
        MakeView(200, 4 * kLine);
        ASSERT_EQ(Layout(Books()), kOk);
        PaintOutline(view);
    }

    uint16_t SelectedId() const {
        const int32_t i = SelectedOutlineEntry(view);
        return i < 0 ? 0 : view->entries[i].id;
    }
};

TEST_F(OutlineKeysTest, KeysMoveTheSelectionAndOpenAndCloseGroups) {
    struct Step {
        const char* what;
        uint32_t key;  // a key, or 0 for `typed`
        char16_t typed;
        int32_t answer;
        uint16_t selected;
        const char* shown;
        uint16_t top;
    };
    const Step steps[] = {
        {"the first key selects the top line", kVkDown, 0, kOutlineKeyDone, Group(100), "####..##.",
         0},
        {"down", kVkDown, 0, kOutlineKeyDone, Lesson(1), "####..##.", 0},
        {"down again", kVkDown, 0, kOutlineKeyDone, Lesson(2), "####..##.", 0},
        {"down onto the closed group", kVkDown, 0, kOutlineKeyDone, Group(101), "####..##.", 0},
        {"right opens it", kVkRight, 0, kOutlineKeyDone, Group(101), "########.", 0},
        {"right again: its first member, the view follows", kVkRight, 0, kOutlineKeyDone,
         Lesson(119), "########.", 1},
        {"left: back to its group", kVkLeft, 0, kOutlineKeyDone, Group(101), "########.", 1},
        {"minus closes it", 0, u'-', kOutlineKeyDone, Group(101), "####..##.", 1},
        {"plus opens it", 0, u'+', kOutlineKeyDone, Group(101), "########.", 1},
        {"Enter on a group toggles it", kVkReturn, 0, kOutlineKeyDone, Group(101), "####..##.", 1},
        {"End: the last shown record", kVkEnd, 0, kOutlineKeyDone, Group(102), "####..##.", 2},
        {"up", kVkUp, 0, kOutlineKeyDone, Lesson(3), "####..##.", 2},
        {"Home: the first, the view follows", kVkHome, 0, kOutlineKeyDone, Group(100), "####..##.",
         0},
        {"Page Down: a page less a line on", kVkNext, 0, kOutlineKeyDone, Group(101), "####..##.",
         0},
        {"Page Up", kVkPrior, 0, kOutlineKeyDone, Group(100), "####..##.", 0},
        {"down twice and Enter opens the lesson", kVkDown, 0, kOutlineKeyDone, Lesson(1),
         "####..##.", 0},
        {"Enter", kVkReturn, 0, 1, Lesson(1), "####..##.", 0},
        {"a key it does not take", kVkF3, 0, kOutlineKeyUnused, Lesson(1), "####..##.", 0},
        {"up past the top stays", kVkHome, 0, kOutlineKeyDone, Group(100), "####..##.", 0},
        {"up", kVkUp, 0, kOutlineKeyDone, Group(100), "####..##.", 0},
        {"left on an open top group closes it", kVkLeft, 0, kOutlineKeyDone, Group(100),
         "#......#.", 0},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.what);
        const int32_t answer = s.key != 0 ? OutlineKey(view, s.key) : OutlineTyped(view, s.typed);
        EXPECT_EQ(answer, s.answer);
        EXPECT_EQ(SelectedId(), s.selected);
        EXPECT_EQ(ShownMap(), s.shown);
        EXPECT_EQ(view->topLine, s.top);
        EXPECT_EQ(view->shownCount, CountShown());
    }
}

TEST_F(OutlineKeysTest, TypingJumps) {
    struct Step {
        const char16_t* typed;
        uint16_t selected;
        const char* shown;
    };
    const Step steps[] = {
        // Digits add up to a lesson number; its groups open around it.
        {u"1", Lesson(1), "####..##."},
        {u"11", Lesson(11), "####..###"},
        {u"119", Lesson(119), "#########"},
        // A digit that continues no number starts a new one.
        {u"1193", Lesson(3), "#########"},
        // The start of a name, in reading order: the first record from
        // the selection on whose name begins so.
        {u"\u05D2", Group(102), "#########"},
        {u"\u05D2\u05D6", Group(102), "#########"},
        {u"\u05D0", Group(100), "#########"},
        // A letter nothing starts with forgets what was typed and selects nothing new.
        {u"\u05EA", Group(100), "#########"},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(std::u16string(s.typed).size());
        view->typedLength = 0;
        for (const char16_t* c = s.typed; *c != 0; ++c)
            EXPECT_EQ(OutlineTyped(view, *c), kOutlineKeyDone);
        EXPECT_EQ(SelectedId(), s.selected);
        EXPECT_EQ(ShownMap(), s.shown);
        EXPECT_EQ(view->shownCount, CountShown());
        // The selection is on the page.
        const int32_t i = SelectedOutlineEntry(view);
        int32_t ordinal = 0;
        for (int32_t k = 0; k < i; ++k)
            ordinal += Shown(static_cast<uint32_t>(k)) ? 1 : 0;
        EXPECT_GE(ordinal, view->topLine);
        EXPECT_LT(ordinal, view->topLine + 4);
    }
}

TEST_F(OutlineKeysTest, TheSelectionIsDrawnLightOnDark) {
    ASSERT_TRUE(SelectOutlineLesson(view, 2));
    surface.calls.clear();
    PaintOutline(view);
    // Lesson 2 is the third row: its band across the view in the selection's
    // colour, its text in white; the others keep the style's colour.
    bool brush = false, band = false;
    int white = 0, other = 0;
    for (const SurfaceCall& call : surface.calls) {
        if (call.op == SurfaceOp::CreateBrush)
            brush = brush || static_cast<Colour>(call.value) == kOutlineSelectionColour;
        if (call.op == SurfaceOp::FillRect)
            band = band || (call.rect.left == 0 && call.rect.top == 2 * kLine &&
                            call.rect.right == 200 && call.rect.bottom == 3 * kLine);
        if (call.op == SurfaceOp::DrawText || call.op == SurfaceOp::ExtTextOut)
            (call.textColour == kWhite ? white : other) += 1;
    }
    EXPECT_TRUE(brush);
    EXPECT_TRUE(band);
    EXPECT_EQ(white, 1);
    EXPECT_EQ(other, 3);
    EXPECT_FALSE(SelectOutlineLesson(view, 77)) << "no such lesson";
    EXPECT_EQ(SelectedId(), Lesson(2));
}

TEST_F(OutlineKeysTest, WithoutATableNothingIsTaken) {
    EXPECT_EQ(OutlineKey(nullptr, kVkDown), kOutlineKeyUnused);
    EXPECT_EQ(OutlineTyped(nullptr, u'1'), kOutlineKeyUnused);
    EXPECT_EQ(SelectedOutlineEntry(nullptr), -1);
    EXPECT_FALSE(SelectOutlineLesson(nullptr, 1));
}

// What assistive technology lists: the shown records in order with their
// kind, group state, the selection and where their first line is drawn.
TEST_F(OutlineKeysTest, TheShownRecordsAreListedWithTheirStatesAndPlaces) {
    ASSERT_TRUE(SelectOutlineLesson(view, 2));
    OutlineItem items[8] = {};
    ASSERT_EQ(ListOutlineItems(view, items, 8), 6);
    const struct {
        uint16_t id;
        bool expanded;
        int32_t top;  // -1: not on the page
    } expected[] = {{Group(100), true, 0},         {Lesson(1), false, kLine},
                    {Lesson(2), false, 2 * kLine}, {Group(101), false, 3 * kLine},
                    {Lesson(3), false, -1},        {Group(102), false, -1}};
    for (int k = 0; k < 6; ++k) {
        SCOPED_TRACE(k);
        const OutlineItem& item = items[k];
        EXPECT_EQ(view->entries[item.entry].id, expected[k].id);
        EXPECT_EQ(item.record, view->entries[item.entry].start);
        EXPECT_EQ(item.number, expected[k].id & kIndexNumber);
        EXPECT_EQ(item.group, (expected[k].id & kIndexGroup) != 0);
        EXPECT_EQ(item.expanded, expected[k].expanded);
        EXPECT_EQ(item.selected, expected[k].id == Lesson(2));
        EXPECT_EQ(item.height, expected[k].top < 0 ? 0 : kLine);
        if (expected[k].top >= 0) {
            EXPECT_EQ(item.top, expected[k].top);
            EXPECT_EQ(item.left, EntryX(view->entries[item.entry]));
        }
    }
    // Scrolled two lines on, the first two leave the page; a group opened
    // adds its members in their place.
    ScrollOutline(view, 2);
    ASSERT_EQ(OutlineKey(view, kVkDown), kOutlineKeyDone);  // onto group 101
    ASSERT_EQ(OutlineKey(view, kVkRight), kOutlineKeyDone);
    ASSERT_EQ(ListOutlineItems(view, items, 8), 8);
    EXPECT_EQ(items[0].height, 0);
    EXPECT_EQ(items[1].height, 0);
    EXPECT_EQ(items[2].top, view->top);
    EXPECT_TRUE(items[3].group && items[3].expanded && items[3].selected);
    EXPECT_EQ(view->entries[items[4].entry].id, Lesson(119));
    // Fewer places than records: as many written, all counted.
    OutlineItem two[3] = {};
    two[2].record = 0xBEEF;
    EXPECT_EQ(ListOutlineItems(view, two, 2), 8);
    EXPECT_EQ(two[1].record, items[1].record);
    EXPECT_EQ(two[2].record, 0xBEEF);
    EXPECT_EQ(ListOutlineItems(nullptr, items, 8), 0);
}

// A record's title is its whole text in reading order, across every line it
// was broken into; a short buffer gets its start and the whole length.
TEST_F(OutlineKeysTest, ARecordsTitleIsItsWholeTextInReadingOrder) {
    EXPECT_EQ(OutlineItemTitle(nullptr, 0, nullptr, 0), kMissing);
    char16_t title[16];
    ASSERT_EQ(OutlineItemTitle(view, 0, title, 16), 2);
    EXPECT_EQ(std::u16string(title), u"\u05D0\u05D1");

    IndexBuilder doc;
    doc.Add(Group(1), kShownOpen, 0, "g");
    doc.Add(Lesson(2), kShown, 1, "ccc bbb aaa");
    MakeView(3 * kChar + 13, 4 * kLine);
    ASSERT_EQ(Layout(doc), kOk);
    ASSERT_EQ(view->entryCount, 4u) << "the lesson breaks into three lines";
    OutlineItem items[4] = {};
    ASSERT_EQ(ListOutlineItems(view, items, 4), 2);
    ASSERT_EQ(OutlineItemTitle(view, items[1].entry, title, 16), 11);
    EXPECT_EQ(std::u16string(title), u"\u05D0\u05D0\u05D0 \u05D1\u05D1\u05D1 \u05D2\u05D2\u05D2");
    EXPECT_EQ(OutlineItemTitle(view, items[1].entry + 1, title, 16), kMissing)
        << "a line that starts no record";
    EXPECT_EQ(OutlineItemTitle(view, view->entryCount, title, 16), kMissing);
    ASSERT_EQ(OutlineItemTitle(view, items[1].entry, title, 3), 11);
    EXPECT_EQ(std::u16string(title), u"\u05D0\u05D0");

    ForEveryAllocationFailing([&](AllocationFailure& failure) {
        char16_t out[16] = {};
        failure.Arm();
        const int32_t result = OutlineItemTitle(view, items[1].entry, out, 16);
        failure.Disarm();
        EXPECT_EQ(result, failure.reached() ? kNoMemory : 11);
    });
}

}  // namespace
}  // namespace tav::test
