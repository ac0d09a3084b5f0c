// The Bookmark command in the main window, the check mark that follows the
// lesson, and what the session keeps between runs: the bookmarks and the
// outline's marker bitmaps.
#include <gtest/gtest.h>

#include "app/main_window.h"
#include "app/session.h"
#include "app/startup.h"
#include "bookmarks/bookmark_list.h"
#include "fakes/fake_bitmaps.h"
#include "fakes/fake_registry.h"
#include "fakes/main_view_fixture.h"
#include "platform/messages.h"
#include "settings/settings.h"

namespace tav::test {
namespace {

// The fake shell's date, 1 January 2000: lesson 66.
constexpr uint16_t kToday = 66;

// Fixture that routes the session's registry reads and writes and its bitmap loads through fakes
// it owns, with two lessons, today's and the next, so that Next and Previous have somewhere to go.
class BookmarksSessionTest : public MainViewTest {
  protected:
    FakeRegistry registry;
    FakeBitmaps bitmaps;

    void SetUp() override {
        MainViewTest::SetUp();
        // Installed before any Start, so LoadSession reads and the quit writes this fake rather
        // than an empty default.
        gPlatform.registry = &registry;
        gPlatform.bitmaps = &bitmaps;
        for (uint16_t lesson : {kToday, uint16_t{kToday + 1}})
            AddLesson(lesson, 20);
    }

    // A start of the reader with the main window created.
    void Start() {
        BeginStartup(u"");
        gApp.font.asciiBase = 1488;
        // Loaded before the window's creation message, because the check mark is set while the
        // window is made from the bookmarks already in memory.
        LoadSession();
        ASSERT_EQ(MainWindowProc(kMainWindow, kWmCreate, 0, 0), 0);
    }
    void Quit() { MainWindowProc(kMainWindow, kWmQuitReader, 0, 0); }
    void Command(uint16_t id) { MainWindowProc(kMainWindow, kWmCommand, id, 0); }
    bool Checked() { return host.checks[kCmdBookmark]; }
    std::vector<uint8_t> Stored() const {
        const FakeRegistry::Value* v = registry.Get(kSettingsKey, u"Bookmarks");
        // A missing value gives {0xEE}, which no expected list here equals, so a value that was
        // never written fails the comparison instead of matching an empty vector.
        return v != nullptr ? v->bytes : std::vector<uint8_t>{0xEE};
    }
};

TEST_F(BookmarksSessionTest, TheBookmarkCommandAndItsCheckMark) {
    Start();
    EXPECT_FALSE(Checked());
    Command(kCmdBookmark);
    EXPECT_TRUE(Checked());
    EXPECT_TRUE(shell.boxes.empty()) << "adding asks nothing";
    Command(kCmdNext);
    EXPECT_FALSE(Checked()) << "the next lesson is not bookmarked";
    Command(kCmdPrevious);
    EXPECT_TRUE(Checked());

    // Removing asks a question and the fake shell takes its answers from this list, so No leaves
    // the bookmark and Yes removes it.
    shell.answers = {kIdNo};
    Command(kCmdBookmark);
    EXPECT_TRUE(Checked()) << "No keeps it";
    shell.answers = {kIdYes};
    Command(kCmdBookmark);
    EXPECT_FALSE(Checked());
    // One box for each removal and none for the add.
    EXPECT_EQ(shell.boxes.size(), 2u);
    Quit();
}

TEST_F(BookmarksSessionTest, BookmarksSurviveARestart) {
    Start();
    Command(kCmdBookmark);
    Command(kCmdNext);
    Command(kCmdBookmark);
    Quit();
    // Each bookmark is two bytes, its number and then 0 for these small numbers, and a closing 0,0
    // follows: {66,0,67,0,0,0} for the two bookmarks.
    EXPECT_EQ(Stored(), (std::vector<uint8_t>{kToday, 0, kToday + 1, 0, 0, 0}));
    EXPECT_EQ(gApp.bookmarks.list, nullptr) << "released at exit";

    // The view is dropped so the second Start builds a new one, as a fresh run would.
    DestroyTextView(gApp.mainView);
    gApp.mainView = nullptr;
    Start();
    EXPECT_EQ(gApp.lesson, kToday + 1) << "the lesson chosen by hand";
    EXPECT_TRUE(Checked()) << "set when the window is made";
    ASSERT_EQ(gApp.bookmarks.count, 2);
    EXPECT_EQ(gApp.bookmarks.list[0], kToday);
    Quit();
}

TEST_F(BookmarksSessionTest, NoBookmarksAreStoredAsTwoZeroBytes) {
    Start();
    Quit();
    EXPECT_EQ(Stored(), (std::vector<uint8_t>{0, 0}));
}

TEST_F(BookmarksSessionTest, MarkerBitmapsLiveFromStartToExit) {
    // Without bitmap 202 the expanded marker cannot be loaded, while 201 and 203 still load.
    bitmaps.available.erase(202);
    Start();
    EXPECT_EQ(gApp.markerBitmaps[kMarkerCollapsed], FakeBitmaps::HandleOf(201));
    EXPECT_EQ(gApp.markerBitmaps[kMarkerExpanded], 0u) << "not there: not drawn";
    EXPECT_EQ(gApp.markerBitmaps[kMarkerPage], FakeBitmaps::HandleOf(203));
    Quit();
    EXPECT_TRUE(bitmaps.live.empty()) << "every bitmap loaded was deleted";
    // Only the two bitmaps that loaded are deleted; the one that never loaded has nothing to
    // delete.
    EXPECT_EQ(bitmaps.deleted.size(), 2u);
    for (SurfaceObject marker : gApp.markerBitmaps)
        EXPECT_EQ(marker, 0u);
    // The window's destruction after AllocOrAbort saves again: nothing twice.
    SaveSettings();
    EXPECT_EQ(bitmaps.deleted.size(), 2u);
}

TEST_F(BookmarksSessionTest, NoMemoryForTheBookmarksEndsTheStart) {
    // Seeds one stored bookmark, so reading it needs an allocation that the loop can make fail.
    registry.Put(kSettingsKey, u"Bookmarks", kRegBinary, {kToday, 0, 0, 0});
    bool sawAbort = false;
    // Fails the nth allocation for n from 0 to 19; once n passes the allocations the load makes,
    // it completes normally.
    for (int32_t n = 0; n < 20; ++n) {
        SCOPED_TRACE(n);
        shell.boxes.clear();
        BeginStartup(u"");
        AllocFailAfter(n);
        LoadSettings();
        AllocFailAfter(-1);
        // No box means the failing allocation was not reached, or did not end the start, so the
        // single bookmark was read.
        if (shell.boxes.empty()) {
            EXPECT_TRUE(gApp.settingsLoaded);
            EXPECT_EQ(gApp.bookmarks.count, 1);
            continue;
        }
        sawAbort = true;
        EXPECT_EQ(shell.boxes[0].text, kOutOfMemoryText);
        EXPECT_FALSE(gApp.settingsLoaded) << "nothing half-read is saved";
        EXPECT_TRUE(gApp.quitRequested);
        EXPECT_EQ(gApp.bookmarks.list, nullptr);
    }
    // At least one n must have hit an allocation that ends the start.
    EXPECT_TRUE(sawAbort);
    // Every aborted load leaves the stored bytes as seeded, so nothing was written back.
    EXPECT_EQ(registry.Get(kSettingsKey, u"Bookmarks")->bytes,
              (std::vector<uint8_t>{kToday, 0, 0, 0}))
        << "the stored value is untouched";
}

}  // namespace
}  // namespace tav::test
