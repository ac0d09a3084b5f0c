// Reading day after day, in the core: each lesson's place kept within a run
// and across runs, Back and Forward through the lessons visited, and
// today's lesson at every start.
#include "app/lesson_history.h"

#include <gtest/gtest.h>

#include <string>

#include "app/commands.h"
#include "app/main_window.h"
#include "app/open_lesson.h"
#include "app/session.h"
#include "app/startup.h"
#include "fakes/fake_registry.h"
#include "fakes/main_view_fixture.h"
#include "platform/messages.h"
#include "settings/settings.h"
#include "state/app_state.h"

namespace tav::test {
namespace {

// 1 January 2000, the fake shell's date, is 23 Tevet 5760: lesson 66.
constexpr uint16_t kToday = 66;

// Each test starts with six lessons of 100 rows each (10, 12, 20, 65, 66, 67), so today's lesson
// has a neighbour on each side for Previous and Next, and three others can be opened by hand.
class LessonHistoryTest : public MainViewTest {
  protected:
    FakeRegistry registry;

    void SetUp() override {
        MainViewTest::SetUp();
        // The fake registry belongs to the fixture and outlives Quit, so what one run stores is
        // what the next Start in the same test loads.
        gPlatform.registry = &registry;
        for (int lesson : {10, 12, 20, 65, 66, 67})
            AddLesson(lesson, 100);
    }

    // Mirrors a launch in order: BeginStartup with an empty command line, then LoadSession reads
    // the stored settings, then the create message builds the window and view from what was
    // loaded.
    void Start() {
        BeginStartup(u"");
        gApp.pageMargins = true;
        LoadSession();
        ASSERT_EQ(MainWindowProc(kMainWindow, kWmCreate, 0, 0), 0);
    }
    // Quitting is where the settings checked below (LessonPlaces, LastPosition, TodayAtStart)
    // reach the registry.
    void Quit() { MainWindowProc(kMainWindow, kWmQuitReader, 0, 0); }
    void Command(uint16_t id) { MainWindowProc(kMainWindow, kWmCommand, id, 0); }
    // One key-down per row; each moves the top row by one, so Down(30) from the top leaves row 30
    // at the top.
    void Down(int rows) {
        for (int i = 0; i < rows; ++i)
            MainWindowProc(kMainWindow, kWmKeyDown, kVkDown, 0);
    }
    // Builds the text the fake lessons give a row, e.g. Row(66, 30) is "L66 r30", so TopLineText
    // shows both the lesson and the row at the top.
    static std::string Row(int lesson, int row) {
        return "L" + std::to_string(lesson) + " r" + std::to_string(row);
    }
};

TEST_F(LessonHistoryTest, ALessonOpensWhereItWasLeftWithinARunAndAcrossRuns) {
    Start();
    ASSERT_EQ(gApp.lesson, kToday);
    Down(30);
    ASSERT_EQ(TopLineText(), Row(kToday, 30));
    Command(kCmdNext);
    EXPECT_EQ(TopLineText(), Row(67, 0)) << "a lesson not read yet opens at its top";
    Down(5);
    // Going back to lesson 66 brings back row 30, and Next returns to lesson 67 at row 5: each
    // lesson keeps its own place.
    Command(kCmdPrevious);
    EXPECT_EQ(TopLineText(), Row(kToday, 30));
    Command(kCmdNext);
    EXPECT_EQ(TopLineText(), Row(67, 5));
    // Opening the lesson shown again (Today on today's lesson) starts it over.
    Command(kCmdPrevious);
    Command(kCmdToday);
    EXPECT_EQ(TopLineText(), Row(kToday, 0));
    Down(12);
    Quit();
    // Only the presence of LessonPlaces is checked; its layout is not.
    EXPECT_NE(registry.Get(kSettingsKey, u"LessonPlaces"), nullptr);
    // LastPosition holds the top row of the lesson shown at quit, 12, as a little-endian four-byte
    // value.
    EXPECT_EQ(registry.Get(kSettingsKey, u"LastPosition")->bytes,
              (std::vector<uint8_t>{12, 0, 0, 0}))
        << "LastPosition is stored as always";

    // Lesson 66 reopens at row 12 from LastPosition, and lesson 67 at row 5 from the stored
    // places.
    Start();
    EXPECT_EQ(TopLineText(), Row(kToday, 12));
    Command(kCmdNext);
    EXPECT_EQ(TopLineText(), Row(67, 5)) << "kept across runs";
}

TEST_F(LessonHistoryTest, BackAndForwardReturnToEachPlace) {
    Start();
    Down(7);
    EXPECT_FALSE(IsCommandAvailable(kCmdBack));
    EXPECT_FALSE(IsCommandAvailable(kCmdForward));
    ASSERT_EQ(OpenLesson(kMainWindow, 10), 0);  // as Choose Section does
    Down(3);
    ASSERT_EQ(OpenLesson(kMainWindow, 20), 0);
    Down(4);
    // The history is now lesson 66 at row 7, lesson 10 at row 3 and lesson 20 at row 4, and lesson
    // 20 is shown.
    EXPECT_TRUE(IsCommandAvailable(kCmdBack));
    EXPECT_FALSE(IsCommandAvailable(kCmdForward));

    // Each step gives a command, the row then at the top, and whether Back and Forward are
    // available after it; repeating Back at the oldest entry or Forward at the newest changes
    // nothing.
    struct Step {
        uint16_t command;
        std::string top;
        bool back, forward;
    } const steps[] = {
        {kCmdBack, Row(10, 3), true, true},      {kCmdBack, Row(kToday, 7), false, true},
        {kCmdBack, Row(kToday, 7), false, true},  // nothing further back
        {kCmdForward, Row(10, 3), true, true},   {kCmdForward, Row(20, 4), true, false},
        {kCmdForward, Row(20, 4), true, false},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.top);
        Command(s.command);
        EXPECT_EQ(TopLineText(), s.top);
        EXPECT_EQ(IsCommandAvailable(kCmdBack), s.back);
        EXPECT_EQ(IsCommandAvailable(kCmdForward), s.forward);
    }

    // A new lesson from the middle of the history drops what lay ahead.
    Command(kCmdBack);
    ASSERT_EQ(gApp.lesson, 10);
    // Opening lesson 12 while lesson 10 is shown replaces lesson 20, which lay ahead, so the
    // history becomes lessons 66, 10 and 12.
    ASSERT_EQ(OpenLesson(kMainWindow, 12), 0);
    EXPECT_FALSE(IsCommandAvailable(kCmdForward));
    Command(kCmdBack);
    EXPECT_EQ(gApp.lesson, 10);
    Command(kCmdBack);
    EXPECT_EQ(gApp.lesson, kToday);
}

TEST_F(LessonHistoryTest, TodayAtEveryStartIsAStoredChoiceOffByDefault) {
    // A lesson chosen by hand (FlagManualLesson) is reopened by default.
    registry.Put(kSettingsKey, u"Lesson", kRegDword, {12, 0, 0, 0});
    registry.Put(kSettingsKey, u"Flags", kRegDword, {0x44, 0, 0x14, 0xD1});
    Start();
    EXPECT_EQ(gApp.lesson, 12);
    // The option starts unchecked when nothing about it is stored.
    EXPECT_FALSE(host.checks[kCmdTodayAtStart]);
    Command(kCmdTodayAtStart);
    EXPECT_TRUE(host.checks[kCmdTodayAtStart]);
    EXPECT_EQ(gApp.lesson, 12) << "it acts at the next start";
    Quit();
    // The new choice is stored at quit as the value 1.
    EXPECT_EQ(registry.Get(kSettingsKey, u"TodayAtStart")->bytes,
              (std::vector<uint8_t>{1, 0, 0, 0}));

    Start();
    // With the option on, today's lesson wins over the lesson 12 still stored as chosen by hand.
    EXPECT_EQ(gApp.lesson, kToday);
    EXPECT_TRUE(host.checks[kCmdTodayAtStart]);
    ASSERT_EQ(OpenLesson(kMainWindow, 12), 0);
    Command(kCmdTodayAtStart);
    EXPECT_FALSE(host.checks[kCmdTodayAtStart]);
    Quit();
    EXPECT_EQ(registry.Get(kSettingsKey, u"TodayAtStart")->bytes,
              (std::vector<uint8_t>{0, 0, 0, 0}));
    // With the option off again, the lesson opened by hand before quitting reopens.
    Start();
    EXPECT_EQ(gApp.lesson, 12);
}

}  // namespace
}  // namespace tav::test
