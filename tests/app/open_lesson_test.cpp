// Opening lessons in the MainView and stepping between them.
#include <gtest/gtest.h>

#include "app/main_view.h"
#include "app/open_lesson.h"
#include "fakes/main_view_fixture.h"
#include "platform/messages.h"
#include "state/app_state.h"

namespace tav::test {
namespace {

// The fake shell's date, 1 January 2000, is 23 Tevet 5760: lesson 66.
constexpr uint16_t kTodaysLesson = 66;

class OpenLessonTest : public MainViewTest {
  protected:
    // Shows lesson `lesson` in a new MainView, scrolled to `topRow`.
    void ShowLesson(uint16_t lesson, uint16_t topRow) {
        gApp.lesson = lesson;
        gApp.lastPosition = topRow;
        ASSERT_EQ(CreateMainView(kMainWindow), 0);
    }
};

// Each case's `to` is the lesson a step of `step` from `from` should reach, including the wrap
// from 163 to 1 and from 1 to 163.
TEST_F(OpenLessonTest, StepsWrapAroundAndMarkTheChoiceAsManual) {
    struct Case {
        uint16_t from;
        int32_t step;
        uint16_t to;
    } cases[] = {{163, +1, 1}, {1, -1, 163}, {40, +1, 41}, {40, -1, 39}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.from);
        // Only the two lessons of this case exist, so a step landing anywhere else fails to load.
        resources.blobs.clear();
        AddLesson(c.from, 50);
        AddLesson(c.to, 50);
        // Clearing the manual flag first lets the check below show that StepLesson set it.
        gApp.appFlags = kDefaultAppFlags & ~FlagManualLesson;
        // Each case a lesson not read before, which opens at its top.
        gApp.places = ReadingPlaces{};
        // Starting at row 20 makes the reset to row 0 visible after the step.
        ShowLesson(c.from, 20);
        EXPECT_EQ(StepLesson(kMainWindow, c.step), 0);
        EXPECT_EQ(gApp.lesson, c.to);
        EXPECT_NE(gApp.appFlags & FlagManualLesson, 0u);
        EXPECT_EQ(gApp.lastPosition, 0);
        EXPECT_EQ(gApp.mainView->topRow, 0);
        EXPECT_EQ(TopLineText(), "L" + std::to_string(c.to) + " r0");
        // The view is destroyed and the pointer cleared so the next case's ShowLesson builds a
        // fresh view.
        DestroyTextView(gApp.mainView);
        gApp.mainView = nullptr;
    }
}

TEST_F(OpenLessonTest, AFailedLoadPutsLessonAndFlagsBack) {
    AddLesson(10, 50);
    gApp.appFlags = kDefaultAppFlags & ~FlagManualLesson;
    ShowLesson(10, 20);
    // Clearing the recorded drawing calls lets the last check show that a failed step painted
    // nothing.
    surface.calls.clear();
    EXPECT_EQ(StepLesson(kMainWindow, +1), 1) << "lesson 11 does not exist";
    EXPECT_EQ(gApp.lesson, 10);
    EXPECT_EQ(gApp.appFlags & FlagManualLesson, 0u);
    EXPECT_EQ(gApp.lastPosition, 0) << "the step had already reset the position";
    EXPECT_EQ(gApp.mainView->topRow, 20) << "the view keeps its lesson untouched";
    EXPECT_EQ(TopLineText(), "L10 r20");
    EXPECT_TRUE(surface.calls.empty());
}

TEST_F(OpenLessonTest, ALessonTheLayoutRefusesCountsAsNotLoaded) {
    AddLesson(10, 50);
    // Lesson 11 decodes but its first paragraph has no text.
    const uint8_t malformed[] = {0x01, 0x00, 0x00, 0x01, 0x00, 'x', 0x00};
    // Lesson 11's blob is stored under id 1011, the same 1000-plus-lesson scheme the search tests
    // use.
    ASSERT_EQ(tools::MakeResourceBlob(malformed, sizeof malformed, &resources.blobs[1011]),
              tools::kBlobOk);
    gApp.appFlags = kDefaultAppFlags & ~FlagManualLesson;
    ShowLesson(10, 20);
    // The paging values are taken before the step so they can be compared after it fails.
    const uint16_t rows = gApp.mainView->rowCount;
    const uint16_t last = gApp.mainView->lastTopRow;
    EXPECT_EQ(StepLesson(kMainWindow, +1), 1);
    EXPECT_EQ(gApp.lesson, 10);
    EXPECT_EQ(gApp.appFlags & FlagManualLesson, 0u);
    EXPECT_EQ(TopLineText(), "L10 r20");
    EXPECT_EQ(gApp.mainView->rowCount, rows) << "the old lesson still pages";
    EXPECT_EQ(gApp.mainView->lastTopRow, last);
}

TEST_F(OpenLessonTest, WithoutAViewTheLessonStillChanges) {
    // The view could not be created; the choice is still remembered.
    AddLesson(5, 10);
    gApp.lesson = 4;
    // OpenLesson still returns 0 here: gApp.lesson changes even though no view shows it.
    EXPECT_EQ(OpenLesson(kMainWindow, 5), 0);
    EXPECT_EQ(gApp.lesson, 5);
}

TEST_F(OpenLessonTest, TodayOpensTodaysLessonOverAManualChoice) {
    AddLesson(12, 50);
    AddLesson(kTodaysLesson, 50);
    gApp.appFlags = kDefaultAppFlags | FlagManualLesson;
    ShowLesson(12, 20);
    // Lesson 0 asks for today's lesson, which replaces the manual choice and clears the manual
    // flag.
    EXPECT_EQ(OpenLesson(kMainWindow, 0), 0);
    EXPECT_EQ(gApp.lesson, kTodaysLesson);
    EXPECT_EQ(gApp.appFlags & FlagManualLesson, 0u);
    EXPECT_EQ(TopLineText(), "L66 r0");
}

TEST_F(OpenLessonTest, TodayOnTodaysLessonKeepsLastPositionButShowsTheTop) {
    AddLesson(kTodaysLesson, 50);
    gApp.appFlags = kDefaultAppFlags | FlagManualLesson;
    ShowLesson(kTodaysLesson, 20);
    EXPECT_EQ(OpenLesson(kMainWindow, 0), 0);
    // Today's lesson is already shown, so its remembered row of 20 stays, yet the view is put at
    // its top.
    EXPECT_EQ(gApp.lastPosition, 20);
    EXPECT_EQ(gApp.mainView->topRow, 0);
    EXPECT_EQ(gApp.appFlags & FlagManualLesson, 0u);
}

TEST_F(OpenLessonTest, OpeningRepaintsSyncsTheBarAndSetsTheBookmarkMark) {
    AddLesson(3, 50);
    AddLesson(4, 50);
    ShowLesson(3, 0);
    // The Bookmark check is set beforehand so the check below shows that opening cleared it.
    host.checks[kCmdBookmark] = true;
    // The scroll records are cleared so that exactly the one scroll-bar update made by the open is
    // counted.
    host.scrolls.clear();
    surface.calls.clear();
    EXPECT_EQ(OpenLesson(kMainWindow, 4), 0);
    EXPECT_FALSE(surface.CallsOf(SurfaceOp::FillRect).empty()) << "painted with erase";
    ASSERT_EQ(host.scrolls.size(), 1u);
    EXPECT_EQ(host.scrolls[0].position, 0);
    EXPECT_FALSE(host.checks[kCmdBookmark]) << "no bookmarked lessons yet";
}

}  // namespace
}  // namespace tav::test
