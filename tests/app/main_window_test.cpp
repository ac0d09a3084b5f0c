// The main window procedure: creation, commands, the ways out, and the
// start-up choices it is created with.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

#include "app/commands.h"
#include "app/main_window.h"
#include "app/session.h"
#include "app/startup.h"
#include "clipboard/copy_lesson.h"
#include "fakes/fake_clipboard.h"
#include "fakes/fake_registry.h"
#include "fakes/main_view_fixture.h"
#include "platform/messages.h"
#include "settings/settings.h"

namespace tav::test {
namespace {

// The fake shell's date, 1 January 2000, is 23 Tevet 5760: lesson 66.
constexpr uint16_t kTodaysLesson = 66;

// Adds the fake registry and resets gSwitches before every test, so a switch one test sets, such
// as ignoreActivate, does not reach the next.
class MainWindowTest : public MainViewTest {
  protected:
    FakeRegistry registry;

    void SetUp() override {
        MainViewTest::SetUp();
        gPlatform.registry = &registry;
        gSwitches = Switches{};
    }

    // Reads a stored four-byte value in host byte order. A missing value or one of the wrong size
    // fails the test and returns a fixed marker, so the comparison that follows fails as well.
    uint32_t StoredDword(const char16_t* name) const {
        const FakeRegistry::Value* v = registry.Get(kSettingsKey, name);
        EXPECT_NE(v, nullptr) << "no value stored";
        if (v == nullptr || v->bytes.size() != 4)
            return 0xDEADBEEF;
        uint32_t value = 0;
        std::memcpy(&value, v->bytes.data(), 4);
        return value;
    }

    // Writes the value's four bytes in host byte order as a kRegDword entry, the form StoredDword
    // reads back.
    void PutDword(const char16_t* name, uint32_t value) {
        std::vector<uint8_t> bytes(4);
        std::memcpy(bytes.data(), &value, 4);
        registry.Put(kSettingsKey, name, kRegDword, bytes);
    }

    // Runs start-up with `commandLine` and creates the main window.
    void Start(const char16_t* commandLine) {
        BeginStartup(commandLine);
        // Set before LoadSession, so a stored FontAsciiBase that is valid replaces it; the exit
        // cases expect it saved back unchanged.
        gApp.font.asciiBase = 1488;
        LoadSession();
        ASSERT_EQ(MainWindowProc(kMainWindow, kWmCreate, 0, 0), 0);
    }

    // Returns the window procedure's result; handled commands give 0.
    intptr_t Command(uint16_t id) { return MainWindowProc(kMainWindow, kWmCommand, id, 0); }
};

TEST_F(MainWindowTest, CreationShowsTheLessonAndSetsTheCheckMarks) {
    AddLesson(kTodaysLesson, 40);
    // Reverse is on in the stored flags, and no bookmark is set.
    PutDword(u"Flags", kDefaultAppFlags | FlagReverse);
    // Marks left over from before: creation must set both, not leave them.
    host.checks[kCmdReverse] = false;
    host.checks[kCmdBookmark] = true;
    Start(u"");
    EXPECT_EQ(gApp.mainWindow, kMainWindow);
    ASSERT_NE(gApp.mainView, nullptr);
    EXPECT_EQ(TopLineText(), "L66 r0");
    // Creation sets each check mark from the flags: Reverse on and Bookmark off, overriding the
    // stale marks.
    EXPECT_TRUE(host.checks.at(kCmdReverse));
    EXPECT_FALSE(host.checks.at(kCmdBookmark));
    EXPECT_TRUE(gApp.mainView->reverse) << "the view draws with the stored Reverse option";
}

TEST_F(MainWindowTest, ReverseTogglesTheFlagAndRepaintsWithoutTouchingTheScrollBar) {
    AddLesson(kTodaysLesson, 40);
    Start(u"");
    host.scrolls.clear();
    surface.calls.clear();
    EXPECT_EQ(Command(kCmdReverse), 0);
    EXPECT_NE(gApp.appFlags & FlagReverse, 0u);
    EXPECT_TRUE(host.checks[kCmdReverse]);
    EXPECT_TRUE(gApp.mainView->reverse) << "the view follows at once";
    // Toggling repaints the view (FillRect) but sends no scroll information; a second toggle
    // clears the flag, the mark and the view's setting again.
    EXPECT_FALSE(surface.CallsOf(SurfaceOp::FillRect).empty());
    EXPECT_TRUE(host.scrolls.empty());
    Command(kCmdReverse);
    EXPECT_EQ(gApp.appFlags & FlagReverse, 0u);
    EXPECT_FALSE(host.checks[kCmdReverse]);
    EXPECT_FALSE(gApp.mainView->reverse);
}

TEST_F(MainWindowTest, StepAndTodayCommands) {
    AddLesson(kTodaysLesson, 40);
    AddLesson(kTodaysLesson + 1, 40);
    AddLesson(kTodaysLesson - 1, 40);
    Start(u"");
    Command(kCmdNext);
    EXPECT_EQ(gApp.lesson, kTodaysLesson + 1);
    // Stepping to another lesson marks the choice as made by hand.
    EXPECT_NE(gApp.appFlags & FlagManualLesson, 0u);
    Command(kCmdPrevious);
    Command(kCmdPrevious);
    // Two Previous from lesson 67 land on 65.
    EXPECT_EQ(gApp.lesson, kTodaysLesson - 1);
    Command(kCmdToday);
    EXPECT_EQ(gApp.lesson, kTodaysLesson);
    EXPECT_EQ(gApp.appFlags & FlagManualLesson, 0u) << "Today clears the manual choice";
}

TEST_F(MainWindowTest, KeysReachTheViewAndOthersAreNotHandled) {
    AddLesson(kTodaysLesson, 80);
    AddLesson(kTodaysLesson + 1, 80);
    Start(u"");
    // Down moves the view one row; Right steps to the next lesson; both return 0. F3 is not the
    // reader's key, so it returns 1.
    EXPECT_EQ(MainWindowProc(kMainWindow, kWmKeyDown, kVkDown, 0), 0);
    EXPECT_EQ(gApp.mainView->topRow, 1);
    EXPECT_EQ(MainWindowProc(kMainWindow, kWmKeyDown, kVkRight, 0), 0);
    EXPECT_EQ(gApp.lesson, kTodaysLesson + 1);
    EXPECT_EQ(MainWindowProc(kMainWindow, kWmKeyDown, kVkF3, 0), 1);
}

// The reader's commands are these and no others: each is handled by the
// core, none falls to the platform; any other ID (the "Go" button's among
// them) goes to the platform.
TEST_F(MainWindowTest, EveryCommandIsHandledAndOtherIdsGoToThePlatform) {
    AddLesson(kTodaysLesson - 1, 40);
    AddLesson(kTodaysLesson, 40);
    AddLesson(kTodaysLesson + 1, 40);
    Start(u"");
    // Exit last: it ends the window.
    const std::vector<uint16_t> commands = {
        kCmdAbout,
        kCmdCheckForUpdates,
        kCmdFont,
        kCmdZoomIn,
        kCmdZoomOut,
        kCmdZoomReset,
        kCmdReverse,
        kCmdNight,
        kCmdToday,
        kCmdTodayAtStart,
        kCmdIndex,
        kCmdChooseArticle,
        kCmdBookmark,
        kCmdPrevious,
        kCmdNext,
        // Previous and Next were visits: there is a way back and forward.
        kCmdBack,
        kCmdForward,
        kCmdSearch,
        kCmdSearchAgain,
        kCmdSearchBack,
        kCmdSearchResults,
        kCmdCopy,
        kCmdAppend,
        kCmdSelectAll,
        kCmdExtendDown,
        kCmdExtendUp,
        kCmdClearSelection,
        kCmdExit,
    };
    // For each reader command: it is available, it returns 0, and nothing is passed to the
    // platform's default handling.
    for (uint16_t id : commands) {
        SCOPED_TRACE(id);
        EXPECT_TRUE(IsCommandAvailable(id));
        host.defaultHandled.clear();
        EXPECT_EQ(Command(id), 0);
        EXPECT_TRUE(host.defaultHandled.empty());
    }
    // Exit, being last, destroys the window exactly once.
    EXPECT_EQ(host.destroyed, 1) << "Exit ended the window";

    // The sorted IDs from the command table must equal the sorted list above, so a command missing
    // from either list, an extra one, or a duplicate fails.
    std::vector<uint16_t> table;
    for (const CommandRow& row : Commands())
        table.push_back(row.id);
    std::vector<uint16_t> expected = commands;
    std::sort(table.begin(), table.end());
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(table, expected);

    // These IDs are not available; each still returns 0 and is passed once to default handling as
    // a command message.
    for (uint16_t id : {kCmdGoMenu, uint16_t{0}, uint16_t{40008}, uint16_t{65535}}) {
        SCOPED_TRACE(id);
        EXPECT_FALSE(IsCommandAvailable(id));
        host.defaultHandled.clear();
        EXPECT_EQ(Command(id), 0);
        EXPECT_EQ(host.defaultHandled, std::vector<uint32_t>{kWmCommand});
    }
}

TEST_F(MainWindowTest, EveryWayOutSavesTheSettingsAndEndsTheLoop) {
    struct Case {
        uint32_t message;
        uintptr_t wParam;
        intptr_t lParam;
        const char* why;
    } cases[] = {
        {kWmCommand, kCmdExit, 0, "the Exit command"},
        {kWmQuitReader, 0, 0, "message 0x3FF from any sender"},
        {kWmWindowPosChanged, 0, 0x00010010, "the shell's request to close"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        // The registry and quit record are emptied for each case, so what is checked was stored by
        // this exit alone.
        registry.values.clear();
        host.quits.clear();
        AddLesson(kTodaysLesson, 80);
        Start(u"");
        MainWindowProc(kMainWindow, kWmPaint, 0, 0);  // the page follows what was drawn
        MainWindowProc(kMainWindow, kWmKeyDown, kVkNext, 0);
        const uint16_t top = gApp.mainView->topRow;
        // The PageDown must have moved the view, so a saved LastPosition of 0 could not pass by
        // accident.
        ASSERT_GT(top, 0);
        // After each way out: the view is gone, its surface is released, one quit with code 0 is
        // posted, and the lesson, top row, flags and letter base are stored.
        MainWindowProc(kMainWindow, c.message, c.wParam, c.lParam);
        EXPECT_EQ(gApp.mainView, nullptr) << "the view went with the window";
        EXPECT_EQ(host.dcsOut, 0) << "its surface was handed back";
        EXPECT_EQ(host.quits, std::vector<int32_t>{0});
        EXPECT_EQ(StoredDword(u"Lesson"), kTodaysLesson);
        EXPECT_EQ(StoredDword(u"LastPosition"), top);
        EXPECT_EQ(StoredDword(u"Flags"), kDefaultAppFlags);
        EXPECT_EQ(StoredDword(u"FontAsciiBase"), 1488u);
    }
}

// Values a hand-edited or damaged settings file may hold: the reader opens
// readable all the same, and what it saves at exit is usable. Valid values
// come back exactly as stored.
TEST_F(MainWindowTest, StoredValuesTheReaderCannotUseGiveTheirDefaults) {
    constexpr uint32_t kManual = kDefaultAppFlags | FlagManualLesson;
    struct Case {
        const char* why;
        uint32_t lesson, flags, base, size, position;  // as stored
        uint16_t shown;                                // the lesson the reader opens
        uint32_t savedLesson, savedFlags, savedBase, savedSize;
    };
    // Traced: a stored lesson of 999, 164 or 0 opens today's lesson and saves the default flags,
    // dropping the manual mark. Base 7 is saved as 1488 while 97 is kept. Sizes 100000 and -5000
    // are saved as 0 while -72 is kept. The stored position is not checked.
    const Case cases[] = {
        {"a lesson chosen by hand", 12, kManual, 224, 16, 5, 12, 12, kManual, 224, 16},
        {"no such lesson, chosen by hand: today's", 999, kManual, 1488, 0, 30, kTodaysLesson,
         kTodaysLesson, kDefaultAppFlags, 1488, 0},
        {"lesson 164", 164, kDefaultAppFlags, 1488, 0, 0, kTodaysLesson, kTodaysLesson,
         kDefaultAppFlags, 1488, 0},
        {"no lesson, chosen by hand: today's", 0, kManual, 1488, 0, 30, kTodaysLesson,
         kTodaysLesson, kDefaultAppFlags, 1488, 0},
        {"a letter base no font draws Hebrew at", 12, kManual, 7, 0, 0, 12, 12, kManual, 1488, 0},
        {"letter base 97", 12, kManual, 97, 0, 0, 12, 12, kManual, 97, 0},
        {"an absurd font size", 12, kManual, 1488, 100000, 0, 12, 12, kManual, 1488, 0},
        {"an absurd negative size", 12, kManual, 1488, static_cast<uint32_t>(-5000), 0, 12, 12,
         kManual, 1488, 0},
        {"a large but usable size", 12, kManual, 1488, static_cast<uint32_t>(-72), 0, 12, 12,
         kManual, 1488, static_cast<uint32_t>(-72)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        registry.values.clear();
        // Only lessons 12 and today's exist, so any other stored lesson cannot be shown.
        AddLesson(12, 40);
        AddLesson(kTodaysLesson, 40);
        PutDword(u"Lesson", c.lesson);
        PutDword(u"Flags", c.flags);
        PutDword(u"FontAsciiBase", c.base);
        PutDword(u"FontSize", c.size);
        PutDword(u"LastPosition", c.position);
        Start(u"");
        ASSERT_NE(gApp.mainView, nullptr);
        EXPECT_EQ(gApp.lesson, c.shown);
        EXPECT_NE(gApp.mainView->document, nullptr) << "a lesson is shown";
        EXPECT_TRUE(shell.boxes.empty()) << "no \"Resource not found\"";
        MainWindowProc(kMainWindow, kWmQuitReader, 0, 0);
        EXPECT_EQ(StoredDword(u"Lesson"), c.savedLesson);
        EXPECT_EQ(StoredDword(u"Flags"), c.savedFlags);
        EXPECT_EQ(StoredDword(u"FontAsciiBase"), c.savedBase);
        EXPECT_EQ(StoredDword(u"FontSize"), c.savedSize);
        // The boxes are cleared so each case checks only its own.
        shell.boxes.clear();
    }
}

TEST_F(MainWindowTest, AfterAllocOrAbortTheWindowsEndSavesNothingAgain) {
    AddLesson(kTodaysLesson, 80);
    Start(u"");
    AllocFailAlways();
    // The failing allocation returns null, shows the out-of-memory box, removes the view, and has
    // already stored the lesson.
    EXPECT_EQ(AllocOrAbort(16), nullptr);
    AllocFailAfter(-1);
    ASSERT_EQ(shell.boxes.size(), 1u);
    EXPECT_EQ(shell.boxes[0].text, kOutOfMemoryText);
    EXPECT_EQ(gApp.mainView, nullptr) << "from here on handlers find no view";
    EXPECT_EQ(StoredDword(u"Lesson"), kTodaysLesson);
    // The flush count taken here lets the test show that the later quit writes nothing more.
    const int flushes = registry.flushes;

    // Nothing runs any more; the window's end stores nothing twice.
    EXPECT_EQ(MainWindowProc(kMainWindow, kWmKeyDown, kVkRight, 0), 0);
    // The lesson is changed so that a second save would show up as 7 in the registry.
    gApp.lesson = 7;
    MainWindowProc(kMainWindow, kWmQuitReader, 0, 0);
    EXPECT_EQ(registry.flushes, flushes);
    EXPECT_EQ(StoredDword(u"Lesson"), kTodaysLesson);
    // Two quits with code 0 are posted: one from the failed allocation and one from the quit
    // message.
    EXPECT_EQ(host.quits, (std::vector<int32_t>{0, 0}));
}

// Copy and Append put the lesson shown on the clipboard; a copy that finds
// no memory ends the reader in order.
TEST_F(MainWindowTest, CopyAndAppendCommands) {
    AddLesson(kTodaysLesson, 2);
    AddLesson(kTodaysLesson + 1, 1);
    FakeClipboard clipboard;
    gPlatform.clipboard = &clipboard;
    Start(u"");
    EXPECT_TRUE(IsCommandAvailable(kCmdCopy));
    EXPECT_TRUE(IsCommandAvailable(kCmdAppend));
    const uint32_t rtf = clipboard.FormatOf(kRichTextFormatName);
    EXPECT_EQ(Command(kCmdCopy), 0);
    const std::string copied = clipboard.Bytes(rtf);
    // The RTF holds both rows of lesson 66, the first ending a paragraph and the second opening a
    // left-to-right paragraph.
    EXPECT_NE(copied.find("L66 r0\\par\\par\r\n\\pard\\ltrpar\\ql\\ltrch\\lang1033 L66 r1"),
              std::string::npos)
        << copied;
    EXPECT_EQ(clipboard.Text(), u"L66 r0\nL66 r1\n") << "and as text beside it";
    Command(kCmdNext);
    EXPECT_EQ(Command(kCmdAppend), 0);
    const std::string appended = clipboard.Bytes(rtf);
    // Appending after Next keeps lesson 66 at the same offset and adds lesson 67 after it.
    EXPECT_EQ(appended.find("L66 r0"), copied.find("L66 r0")) << "the first lesson stays first";
    EXPECT_NE(appended.find("L67 r0"), std::string::npos) << appended;
    EXPECT_TRUE(host.quits.empty());

    // A copy that finds no memory shows the box, posts one quit, and leaves the appended clipboard
    // contents as they were.
    AllocFailAlways();
    Command(kCmdCopy);
    AllocFailAfter(-1);
    ASSERT_EQ(shell.boxes.size(), 1u);
    EXPECT_EQ(shell.boxes[0].text, kOutOfMemoryText);
    EXPECT_EQ(host.quits, std::vector<int32_t>{0}) << "the reader ends";
    EXPECT_EQ(clipboard.Bytes(rtf), appended) << "and the clipboard keeps what it had";
}

TEST_F(MainWindowTest, WindowPositionChangesAloneDoNotClose) {
    AddLesson(kTodaysLesson, 40);
    Start(u"");
    // Each flag value alone, and none at all, leaves the window open; only the value in the
    // closing case above, which carries both, closes it.
    for (intptr_t flags : {0x00000010, 0x00010000, 0x00000000}) {
        MainWindowProc(kMainWindow, kWmWindowPosChanged, 0, flags);
    }
    EXPECT_EQ(host.destroyed, 0);
    EXPECT_NE(gApp.mainView, nullptr);
}

TEST_F(MainWindowTest, IgnoreActivateLeavesActivationToThePlatform) {
    AddLesson(kTodaysLesson, 40);
    Start(u"");
    host.defaultHandled.clear();
    MainWindowProc(kMainWindow, kWmActivate, 1, 0);
    // By default activation is handled by the core, so nothing reaches default handling; with
    // ignoreActivate set it goes to the platform.
    EXPECT_TRUE(host.defaultHandled.empty());
    gSwitches.ignoreActivate = 1;
    MainWindowProc(kMainWindow, kWmActivate, 1, 0);
    EXPECT_EQ(host.defaultHandled, std::vector<uint32_t>{kWmActivate});
}

TEST_F(MainWindowTest, TodayOnTheCommandLineOverridesAManualChoice) {
    struct Case {
        const char16_t* commandLine;
        uint16_t lesson;
    } cases[] = {
        {u"", 12},
        {u"/today", kTodaysLesson},
        {u"/TODAY", kTodaysLesson},
        {u"/Today", kTodaysLesson},
        {u"/today x", 12},
        {u" /today", 12},
        {u"/to", 12},
    };
    AddLesson(12, 40);
    AddLesson(kTodaysLesson, 40);
    // Only "/today" as the whole command line, in any letter case, opens today's lesson; extra
    // text, a leading space, or a shortened switch keeps the lesson chosen by hand.
    for (const Case& c : cases) {
        // Each char16_t unit is narrowed to char, which is enough for these ASCII command lines.
        SCOPED_TRACE(std::string(
            c.commandLine, c.commandLine + std::char_traits<char16_t>::length(c.commandLine)));
        // The settings are written again before each Start, so every case begins from lesson 12 at
        // row 7, chosen by hand.
        PutDword(u"Lesson", 12);
        PutDword(u"LastPosition", 7);
        PutDword(u"Flags", kDefaultAppFlags | FlagManualLesson);
        Start(c.commandLine);
        EXPECT_EQ(gApp.lesson, c.lesson);
        EXPECT_EQ(gApp.mainView->topRow, c.lesson == 12 ? 7 : 0)
            << "the chosen lesson reopens where the reader left it";
        // No quit is sent between cases, so the view is destroyed here before the next Start
        // creates another.
        DestroyTextView(gApp.mainView);
        gApp.mainView = nullptr;
    }
}

TEST_F(MainWindowTest, StartUpReadsTheSwitches) {
    // These values sit under the switches key, not the settings key; a gutter of 6 moves the
    // view's left edge to 6.
    registry.Put(kSwitchesKey, u"SurroundingGutter", kRegDword, {6, 0, 0, 0});
    registry.Put(kSwitchesKey, u"MenuBarOnBottom", kRegDword, {1, 0, 0, 0});
    AddLesson(kTodaysLesson, 40);
    Start(u"");
    EXPECT_EQ(gApp.surroundingGutter, 6);
    EXPECT_EQ(gApp.menuBarMode, 1);
    EXPECT_EQ(gApp.mainView->left, 6);
}

}  // namespace
}  // namespace tav::test
