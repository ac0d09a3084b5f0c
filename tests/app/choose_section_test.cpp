// The Choose Section dialog driven through the fake dialog host: opening
// with the current lesson revealed, taps, the scroll bar and keys, size
// changes, the bookmarks page, and a missing outline or memory.
#include <gtest/gtest.h>

#include <functional>

#include "app/choose_section.h"
#include "app/commands.h"
#include "app/main_view.h"
#include "app/main_window.h"
#include "app/open_lesson.h"
#include "app/session.h"
#include "bookmarks/bookmark_list.h"
#include "fakes/fake_dialog_host.h"
#include "fakes/main_view_fixture.h"
#include "outline/outline_fixture.h"
#include "outline/outline_keys.h"
#include "platform/messages.h"
#include "store/lesson_store.h"

namespace tav::test {
namespace {

// Two groups of ten lessons, one line each:
//   0      group 201, level 1, open
//   1..10  lessons 1..10, level 2
//   11     group 202, level 1, closed
//   12..21 lessons 11..20, level 2, hidden
IndexBuilder TwoGroups() {
    // Builds the outline in the order of the table above; Group(n) and Lesson(n) give the ids that
    // the tests compare against.
    IndexBuilder doc;
    doc.Add(Group(201), kShownOpen, 1, "aa");
    for (uint16_t n = 1; n <= 10; ++n)
        doc.Add(Lesson(n), kShown, 2, "ab");
    doc.Add(Group(202), kShown, 1, "bb");
    for (uint16_t n = 11; n <= 20; ++n)
        doc.Add(Lesson(n), kHidden, 2, "ab");
    return doc;
}

// Fixture: a fake dialog host with its own recording surface and a client 240 pixels wide and six
// rows high, so one page holds six outline rows.
class ChooseSectionTest : public MainViewTest {
  protected:
    FakeDialogHost dialogs;
    RecordingSurface dialogSurface;
    // Pixel height of one row, used to place taps and to size the client in rows.
    static constexpr int32_t kRow = 16;

    void SetUp() override {
        MainViewTest::SetUp();
        dialogs.surface = &dialogSurface;
        dialogs.client = SurfaceRect{0, 0, 240, 6 * kRow};
        gPlatform.dialogs = &dialogs;
        gApp.font.asciiBase = 1488;
    }
    void TearDown() override {
        // Each surface handed to the dialog must have been returned, with no drawing objects left
        // alive and no misuse recorded.
        EXPECT_EQ(dialogs.dcsOut, 0) << "the dialog's surface was handed back";
        EXPECT_EQ(dialogSurface.LiveObjects(), 0);
        EXPECT_TRUE(dialogSurface.misuse.empty()) << dialogSurface.misuse.front();
        MainViewTest::TearDown();
    }

    void InstallOutline(const IndexBuilder& doc) {
        const std::vector<uint8_t> bytes = doc.Bytes();
        std::vector<uint8_t> blob;
        ASSERT_EQ(tools::MakeResourceBlob(bytes.data(), bytes.size(), &blob), tools::kBlobOk);
        // Stored under the resource id the lessons use, the lesson number plus 1000.
        resources.blobs[static_cast<uint16_t>(kOutlineLesson + 1000)] = blob;
    }

    // The view of the dialog being run: the one the host opened last.
    OutlineView& View() {
        // The host numbers dialog handles in run order, so the last run's handle is runs.size() -
        // 1.
        return *ChooseSectionOf(FakeDialogHost::HandleOf(dialogs.runs.size() - 1))->view;
    }

    // The IndexId drawn in row k of the open dialog's view.
    uint16_t RowId(int32_t k) {
        const OutlineView& v = View();
        // Starting at minus the top line makes the count reach 0 at the first row on screen: with
        // topLine 6, the seventh shown entry is row 0.
        int32_t row = -static_cast<int32_t>(v.topLine);
        for (uint32_t i = 0; i < v.entryCount; ++i) {
            // Hidden entries take no row.
            if ((v.entries[i].attribute & kIndexShown) == 0)
                continue;
            if (row++ == k)
                return v.entries[i].id;
        }
        // 0 when k is beyond the last shown entry.
        return 0;
    }
    // A tap on the text of row k.
    void TapRow(WindowHandle dialog, int32_t k) {
        const OutlineView& v = View();
        int32_t row = -static_cast<int32_t>(v.topLine);
        for (uint32_t i = 0; i < v.entryCount; ++i) {
            if ((v.entries[i].attribute & kIndexShown) == 0)
                continue;
            if (row++ == k) {
                // The x is one pixel right of where the entry starts, so the tap lands on its text
                // rather than to its left; the y is the middle of the row, 4 * 16 + 8 = 72 for row
                // 4.
                dialogs.Send(
                    dialog, kWmLButtonDown, 0,
                    static_cast<intptr_t>(MakeWord(static_cast<uint32_t>(EntryX(v.entries[i]) + 1),
                                                   static_cast<uint32_t>(k * kRow + kRow / 2))));
                return;
            }
        }
        ADD_FAILURE() << "no row " << k;
    }
    // The last scroll range and position the dialog set.
    FakeDialogHost::Dialog::Scroll LastScroll(WindowHandle dialog) {
        const auto& scrolls = dialogs.Get(dialog).scrolls;
        // All -1 when the dialog has set no scroll bar yet.
        return scrolls.empty() ? FakeDialogHost::Dialog::Scroll{-1, -1, -1, -1} : scrolls.back();
    }
};

TEST_F(ChooseSectionTest, OpensFullScreenWithTheCurrentLessonRevealed) {
    InstallOutline(TwoGroups());
    bool ran = false;
    dialogs.script = [&](WindowHandle dialog) {
        ran = true;
        const FakeDialogHost::Dialog& d = dialogs.Get(dialog);
        EXPECT_EQ(d.dialog->id, 118);
        EXPECT_EQ(std::u16string(d.dialog->caption), u"Choose Section");
        EXPECT_EQ(d.dialog->width, 160);
        EXPECT_EQ(d.dialog->height, 160);
        EXPECT_TRUE(d.dialog->okButton);
        EXPECT_EQ(d.dialog->controlCount, 0);
        EXPECT_EQ(d.owner, kMainWindow);
        EXPECT_TRUE(d.prepared);
        // The flags are compared as a whole value, not decoded.
        EXPECT_EQ(d.prepareFlags, 0x1Eu);
        ASSERT_NE(ChooseSectionOf(dialog)->view, nullptr);
        EXPECT_EQ(View().width, 240 - dialogs.scrollBarWidth) << "beside the scroll bar";
        // Lesson 15 sits in the closed group: the group opens with all its
        // lessons, lesson 15 is selected and scrolled into the page of 6 rows.
        EXPECT_EQ(View().shownCount, 22);
        EXPECT_EQ(RowId(0), Group(202)) << "its group heads the page";
        EXPECT_EQ(RowId(5), Lesson(15)) << "on the page's last row";
        const int32_t selected = SelectedOutlineEntry(&View());
        ASSERT_GE(selected, 0);
        EXPECT_EQ(View().entries[selected].id, Lesson(15));
        // The shown entries are now 0 for group 201, 1..10 for lessons 1..10, 11 for group 202 and
        // 12..21 for lessons 11..20, so lesson 15 is at index 16 and the top that puts it on row 5
        // is 16 + 1 - 6 = 11; the maximum is 22 - 6 = 16.
        EXPECT_EQ(LastScroll(dialog).maximum, View().lastTopLine);
        EXPECT_EQ(LastScroll(dialog).maximum, 22 - 6);
        EXPECT_EQ(LastScroll(dialog).position, 16 + 1 - 6);
    };
    // Blocks are counted before the run so that any view left behind would show up as a
    // difference.
    const int64_t live = AllocLiveBlocks();
    // The script taps nothing and closes nothing, so the run ends without a choice.
    EXPECT_EQ(RunChooseSection(kMainWindow, 15, gApp.font), 0) << "closed without a choice";
    EXPECT_TRUE(ran);
    ReleaseConversionBuffer(&gConversion);  // the program's, not the dialog's
    EXPECT_EQ(AllocLiveBlocks(), live) << "the view goes with the dialog";
}

// Over a desktop window the outline takes most of its height and a
// readable width, centred on it, never less than its template.
TEST(ChooseSectionPlaceTest, MostOfTheWindowCentredOnIt) {
    struct Case {
        const char* what;
        SurfaceRect owner, dialog, expected;
    };
    // Case one: the owner is 520 by 720, so the dialog is 390 by 648, giving left 100 + 65 = 165
    // and top 50 + 36 = 86. Case three: 3/4 of 200 is less than the template's 300 and 9/10 of 200
    // is less than its 330, so the template's size is centred: 40 - 50 = -10 and 40 - 65 = -25.
    const Case cases[] = {
        {"a reading window: 3/4 of its width, 9/10 of its height",
         {100, 50, 620, 770},
         {0, 0, 300, 330},
         {165, 86, 555, 734}},
        {"a wide window: no wider than a readable line",
         {0, 0, 1600, 1000},
         {0, 0, 300, 330},
         {580, 50, 1020, 950}},
        {"a small window: the template's own size, centred",
         {40, 40, 240, 240},
         {0, 0, 300, 330},
         {-10, -25, 290, 305}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const SurfaceRect place = ChooseSectionPlace(c.owner, c.dialog);
        EXPECT_EQ(place.left, c.expected.left);
        EXPECT_EQ(place.top, c.expected.top);
        EXPECT_EQ(place.right, c.expected.right);
        EXPECT_EQ(place.bottom, c.expected.bottom);
    }
}

TEST_F(ChooseSectionTest, StandsOverItsOwnerOnlyWhereItHasOne) {
    InstallOutline(TwoGroups());
    // The host's owner rectangle is at first left unset, so the run does not move the dialog.
    EXPECT_EQ(RunChooseSection(kMainWindow, 5, gApp.font), 0);
    EXPECT_FALSE(dialogs.runs.back().moved) << "an owner with no place on the screen";
    dialogs.ownerRect = SurfaceRect{100, 50, 620, 770};
    EXPECT_EQ(RunChooseSection(kMainWindow, 5, gApp.font), 0);
    const SurfaceRect place = dialogs.runs.back().place;
    EXPECT_TRUE(dialogs.runs.back().moved);
    // The same numbers as the first placement case: (520 - 390) / 2 = 65 and (720 - 648) / 2 = 36.
    EXPECT_EQ(place.left, 100 + (520 - 390) / 2);
    EXPECT_EQ(place.top, 50 + (720 - 648) / 2);
    EXPECT_EQ(place.right - place.left, 390);
    EXPECT_EQ(place.bottom - place.top, 648);
}

TEST_F(ChooseSectionTest, TheIndexCommandOpensTheLessonTapped) {
    InstallOutline(TwoGroups());
    AddLesson(3, 20);
    AddLesson(4, 20);
    gApp.lesson = 3;
    ASSERT_EQ(CreateMainView(kMainWindow), 0);
    // Both commands go through the same dialog and have to behave alike.
    for (uint16_t command : {kCmdIndex, kCmdChooseArticle}) {
        SCOPED_TRACE(command);
        // Lesson 3 is reopened on each pass so that tapping lesson 4 is always a change.
        ASSERT_EQ(OpenLesson(kMainWindow, 3), 0);
        dialogs.script = [&](WindowHandle dialog) { TapRow(dialog, 4); };  // lesson 4
        EXPECT_TRUE(HandleCommand(kMainWindow, command));
        EXPECT_EQ(dialogs.runs.back().result, kIdOk);
        EXPECT_EQ(gApp.lesson, 4);
        EXPECT_EQ(TopLineText(), "L4 r0");
        EXPECT_NE(gApp.appFlags & FlagManualLesson, 0u);
    }

    // The current lesson tapped, OK and Cancel open nothing.
    const uint8_t* shown = gApp.mainView->document;
    // Three ways to close the dialog without a change: a tap on the current lesson, OK and Cancel.
    for (const auto& script : std::vector<std::function<void(WindowHandle)>>{
             [&](WindowHandle dialog) { TapRow(dialog, 4); },
             [&](WindowHandle dialog) { dialogs.Send(dialog, kWmCommand, kIdOk); },
             [&](WindowHandle dialog) { dialogs.Send(dialog, kWmCommand, kIdCancel); }}) {
        dialogs.script = script;
        HandleCommand(kMainWindow, kCmdIndex);
        EXPECT_EQ(gApp.lesson, 4);
        EXPECT_EQ(gApp.mainView->document, shown) << "the lesson was not loaded again";
    }
}

TEST_F(ChooseSectionTest, OkHandsBackTheCurrentLessonAndCancelNothing) {
    InstallOutline(TwoGroups());
    dialogs.script = [&](WindowHandle dialog) {
        // A result of 1 from Send means the dialog handled the command.
        EXPECT_EQ(dialogs.Send(dialog, kWmCommand, kIdOk), 1);
    };
    EXPECT_EQ(RunChooseSection(kMainWindow, 5, gApp.font), 5);
    EXPECT_EQ(dialogs.runs.back().result, kIdOk);
    dialogs.script = [&](WindowHandle dialog) {
        EXPECT_EQ(dialogs.Send(dialog, kWmCommand, kIdCancel), 1);
    };
    EXPECT_EQ(RunChooseSection(kMainWindow, 5, gApp.font), 0);
    EXPECT_EQ(dialogs.runs.back().result, kIdCancel);
}

TEST_F(ChooseSectionTest, TheBookmarksPageComesFirst) {
    InstallOutline(TwoGroups());
    // Added in this order, and lesson 12 stays current afterwards.
    for (uint16_t lesson : {12, 3}) {
        gApp.lesson = lesson;
        AddBookmark(&gApp.bookmarks, gApp.lesson);
    }
    dialogs.script = [&](WindowHandle dialog) {
        // The heading's id is compared as it stands.
        EXPECT_EQ(RowId(0), 0x8877) << "the page's heading, open";
        EXPECT_EQ(RowId(1), Lesson(12)) << "in the order added";
        EXPECT_EQ(RowId(2), Lesson(3));
        EXPECT_EQ(RowId(3), Group(201));
        // Lesson 12 is current and on the page: its own place stays closed.
        EXPECT_EQ(View().shownCount, 3 + 12);
        // Row 1 is lesson 12, and the run returns it.
        TapRow(dialog, 1);
    };
    EXPECT_EQ(RunChooseSection(kMainWindow, 12, gApp.font), 12);
}

TEST_F(ChooseSectionTest, ScrollRequests) {
    InstallOutline(TwoGroups());  // 12 shown lines, 6 fit: last top line 6
    struct Case {
        uint32_t code;
        int16_t position;
        uint16_t top;
        uint16_t after;
        const char* why;
    } cases[] = {
        {kSbLineDown, 0, 0, 1, "a line down"},
        {kSbLineUp, 0, 3, 2, "a line up"},
        {kSbPageDown, 0, 0, 6, "a page: the lines the last paint drew"},
        {kSbPageUp, 0, 6, 0, "a page up"},
        {kSbThumbPosition, 4, 0, 4, "the thumb's position becomes the top line"},
        {kSbThumbTrack, 5, 0, 5, "as it is dragged"},
        {kSbThumbPosition, 40, 0, 6, "at most the last top line"},
        {kSbThumbTrack, -3, 2, 0, "the position is a signed 16-bit number"},
        {kSbTop, 0, 5, 0, "to the top"},
        {kSbBottom, 0, 2, 3, "to the bottom moves one line"},
        {kSbEndScroll, 0, 2, 2, "the end of a drag does nothing"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        dialogs.script = [&](WindowHandle dialog) {
            // The top line is set by hand and then painted, because a page step uses the lines the
            // last paint drew.
            View().topLine = c.top;
            PaintOutline(&View());
            const size_t syncs = dialogs.Get(dialog).scrolls.size();
            EXPECT_EQ(dialogs.Send(dialog, kWmVScroll,
                                   MakeWord(c.code, static_cast<uint16_t>(c.position))),
                      1);
            EXPECT_EQ(View().topLine, c.after);
            // A scroll bar update follows only a change, set to the new top with the maximum of 12
            // - 6 = 6; an unchanged top adds no update.
            if (c.after != c.top) {
                EXPECT_EQ(LastScroll(dialog).position, c.after);
                EXPECT_EQ(LastScroll(dialog).maximum, 6);
            } else {
                EXPECT_EQ(dialogs.Get(dialog).scrolls.size(), syncs);
            }
        };
        // The script closes nothing, so the result does not matter here.
        RunChooseSection(kMainWindow, 1, gApp.font);
    }
}

TEST_F(ChooseSectionTest, KeysMoveTheSelectionAndTheViewFollows) {
    InstallOutline(TwoGroups());
    dialogs.script = [&](WindowHandle dialog) {
        struct Key {
            uint32_t message;
            uint32_t key;
            intptr_t result;
            uint16_t selected;
            uint16_t top;
        } keys[] = {
            // Lesson 1 (row 1) selected at first; a page is 6 rows.
            {kWmKeyDown, kVkNext, 0, Lesson(6), 1},  {kWmKeyDown, kVkDown, 0, Lesson(7), 2},
            {kWmKeyDown, kVkPrior, 0, Lesson(2), 2}, {kWmKeyDown, kVkUp, 0, Lesson(1), 1},
            {kWmKeyDown, kVkUp, 0, Group(201), 0},   {kWmKeyDown, kVkUp, 0, Group(201), 0},
            {kWmKeyDown, kVkF3, 1, Group(201), 0},   {kWmChar, u'1', 0, Lesson(1), 0},
            {kWmChar, u'7', 0, Lesson(17), 13},      {kWmKeyDown, kVkEnd, 0, Lesson(20), 16},
            {kWmKeyDown, kVkHome, 0, Group(201), 0},
        };
        for (const Key& k : keys) {
            SCOPED_TRACE(k.key);
            // Keys that move the selection return 0; F3 returns 1 and changes neither the
            // selection nor the top.
            EXPECT_EQ(dialogs.Send(dialog, k.message, k.key), k.result);
            const int32_t selected = SelectedOutlineEntry(&View());
            ASSERT_GE(selected, 0);
            EXPECT_EQ(View().entries[selected].id, k.selected);
            EXPECT_EQ(View().topLine, k.top);
            EXPECT_EQ(LastScroll(dialog).position, k.top);
        }
        // Enter on a lesson closes the dialog with it.
        EXPECT_EQ(dialogs.Send(dialog, kWmKeyDown, kVkDown), 0);
        EXPECT_EQ(dialogs.Send(dialog, kWmKeyDown, kVkReturn), 0);
    };
    EXPECT_EQ(RunChooseSection(kMainWindow, 1, gApp.font), 1);
}

TEST_F(ChooseSectionTest, ATapOnAGroupTogglesItAndSetsTheScrollBar) {
    InstallOutline(TwoGroups());
    dialogs.script = [&](WindowHandle dialog) {
        ASSERT_EQ(LastScroll(dialog).maximum, 6);
        // Group 201 at row 0 closes, leaving groups 201 and 202 alone.
        TapRow(dialog, 0);  // close the first group: two lines are left
        EXPECT_FALSE(dialogs.Get(dialog).ended);
        EXPECT_EQ(View().shownCount, 2);
        EXPECT_EQ(LastScroll(dialog).maximum, 0) << "everything fits now";
        // Row 1 is now group 202, and opening it shows 2 + 10 = 12 lines.
        TapRow(dialog, 1);  // open the second
        EXPECT_EQ(View().shownCount, 12);
        EXPECT_EQ(LastScroll(dialog).maximum, 6);
        const size_t syncs = dialogs.Get(dialog).scrolls.size();
        // The tap at (2, 8) is in row 0 but left of its text.
        dialogs.Send(dialog, kWmLButtonDown, 0, static_cast<intptr_t>(MakeWord(2, 8)));
        EXPECT_EQ(dialogs.Get(dialog).scrolls.size(), syncs) << "left of the text: nothing";
    };
    EXPECT_EQ(RunChooseSection(kMainWindow, 1, gApp.font), 0);
}

TEST_F(ChooseSectionTest, ASizeChangeKeepsWhatWasOpen) {
    InstallOutline(TwoGroups());
    dialogs.script = [&](WindowHandle dialog) {
        View().topLine = 6;
        // With topLine 6, row 5 is shown index 11, group 202.
        TapRow(dialog, 5);  // open the second group: 22 lines
        ASSERT_EQ(View().shownCount, 22);
        View().topLine = 10;
        // Narrower and as high: the groups stay as they were, and so does
        // the top line.
        dialogs.Send(dialog, kWmSize, 0, static_cast<intptr_t>(MakeWord(120, 6 * kRow)));
        EXPECT_EQ(View().width, 120 - dialogs.scrollBarWidth);
        EXPECT_EQ(View().shownCount, 22);
        EXPECT_EQ(View().topLine, 10);
        // 22 shown lines less 6 rows.
        EXPECT_EQ(LastScroll(dialog).maximum, 16);
        // Tall enough for everything: back to the top.
        dialogs.Send(dialog, kWmSize, 0, static_cast<intptr_t>(MakeWord(120, 30 * kRow)));
        EXPECT_EQ(View().shownCount, 22);
        EXPECT_EQ(View().topLine, 0);
        EXPECT_EQ(LastScroll(dialog).maximum, 0);
        EXPECT_EQ(View().paintedCount, 22);
    };
    RunChooseSection(kMainWindow, 1, gApp.font);
}

TEST_F(ChooseSectionTest, EraseFillsTheSurfaceItIsGivenAndPaintDraws) {
    InstallOutline(TwoGroups());
    RecordingSurface other;
    dialogs.script = [&](WindowHandle dialog) {
        dialogSurface.calls.clear();
        // The surface to fill arrives as the message's first argument rather than the dialog's
        // own.
        EXPECT_EQ(dialogs.Send(dialog, kWmEraseBkgnd,
                               reinterpret_cast<uintptr_t>(static_cast<Surface*>(&other))),
                  1);
        const std::vector<SurfaceCall> fills = other.CallsOf(SurfaceOp::FillRect);
        ASSERT_EQ(fills.size(), 1u);
        // The fill covers the view, the client less the scroll bar, and six rows high.
        EXPECT_EQ(fills[0].rect.right, 240 - dialogs.scrollBarWidth);
        EXPECT_EQ(fills[0].rect.bottom, 6 * kRow);
        EXPECT_TRUE(dialogSurface.calls.empty()) << "drawing is the paint's";
        EXPECT_EQ(dialogs.Send(dialog, kWmPaint), 0);
        // One text draw for each of the six rows that fit.
        EXPECT_EQ(dialogSurface.CallsOf(SurfaceOp::DrawText).size(), 6u);
    };
    RunChooseSection(kMainWindow, 1, gApp.font);
}

TEST_F(ChooseSectionTest, MessagesBeforeTheViewExistsChangeNothing) {
    const uint32_t messages[] = {kWmSize, kWmPaint, kWmKeyDown, kWmVScroll, kWmLButtonDown};
    const int64_t live = AllocLiveBlocks();
    for (uint32_t message : messages) {
        SCOPED_TRACE(message);
        // A handle the host never opened; every message carries a key and a point so that each
        // handler has arguments.
        ChooseSectionProc(0x7000, message, kVkDown, static_cast<intptr_t>(MakeWord(100, 100)));
    }
    EXPECT_EQ(AllocLiveBlocks(), live) << "no view was made";
    EXPECT_TRUE(dialogs.runs.empty());

    // A dialog with no surface to draw on never gets its view.
    InstallOutline(TwoGroups());
    // No surface, so the view is never made and each message is ignored.
    dialogs.surface = nullptr;
    dialogs.script = [&](WindowHandle dialog) {
        for (uint32_t message : messages) {
            SCOPED_TRACE(message);
            dialogs.Send(dialog, message, kVkDown, static_cast<intptr_t>(MakeWord(100, 100)));
        }
        EXPECT_EQ(ChooseSectionOf(dialog)->view, nullptr);
        EXPECT_FALSE(dialogs.Get(dialog).ended);
    };
    EXPECT_EQ(RunChooseSection(kMainWindow, 5, gApp.font), 0);
}

TEST_F(ChooseSectionTest, WithoutTheOutlineTheDialogIsEmptyOrShowsThePageAlone) {
    dialogs.script = [&](WindowHandle dialog) {
        // No outline was installed, so the view has no document.
        EXPECT_EQ(View().document.bytes, nullptr);
        dialogs.Send(dialog, kWmLButtonDown, 0, static_cast<intptr_t>(MakeWord(230, 8)));
        EXPECT_FALSE(dialogs.Get(dialog).ended) << "a tap does nothing";
        dialogs.Send(dialog, kWmCommand, kIdOk);
    };
    // OK still returns the current lesson.
    EXPECT_EQ(RunChooseSection(kMainWindow, 5, gApp.font), 5);

    gApp.lesson = 5;
    // One bookmark gives the page's heading even without the outline.
    AddBookmark(&gApp.bookmarks, gApp.lesson);
    dialogs.script = [&](WindowHandle dialog) {
        EXPECT_EQ(View().entryCount, 1) << "the heading alone";
        // A tap on the heading closes it and ends nothing.
        TapRow(dialog, 0);
        EXPECT_FALSE((View().entries[0].attribute & kIndexExpanded) != 0) << "it closes";
        EXPECT_FALSE(dialogs.Get(dialog).ended);
    };
    EXPECT_EQ(RunChooseSection(kMainWindow, 5, gApp.font), 0);
}

TEST_F(ChooseSectionTest, WithoutMemoryTheProgramEndsInOrder) {
    InstallOutline(TwoGroups());
    // Fails the nth allocation for n from 0 to 11; a pass without an out-of-memory box failed
    // where the dialog can go on.
    for (int32_t n = 0; n < 12; ++n) {
        SCOPED_TRACE(n);
        shell.boxes.clear();
        host.quits.clear();
        gApp.settingsSaved = false;
        // No script, so the host runs the dialog without input.
        dialogs.script = nullptr;
        AllocFailAfter(n);
        const uint16_t result = RunChooseSection(kMainWindow, 15, gApp.font);
        AllocFailAfter(-1);
        if (shell.boxes.empty())
            continue;  // the failure fell where it is not fatal
        EXPECT_EQ(shell.boxes[0].text, kOutOfMemoryText);
        EXPECT_EQ(result, 0);
        // A fatal failure asks the program to quit with code 0 and ends the dialog as Cancel.
        EXPECT_EQ(host.quits, std::vector<int32_t>{0}) << "the program was asked to end";
        EXPECT_EQ(dialogs.runs.back().result, kIdCancel);
        // Released after each fatal pass, as after the first test's run.
        ReleaseConversionBuffer(&gConversion);
    }
}

}  // namespace
}  // namespace tav::test
