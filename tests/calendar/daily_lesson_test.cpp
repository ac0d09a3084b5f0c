// The DailyTable and the choice of the current lesson, with the shell's
// clock fixed to chosen dates.

#include <gtest/gtest.h>

#include "app/open_lesson.h"
#include "calendar/calendar.h"
#include "calendar/daily_lesson.h"
#include "fakes/core_fixture.h"
#include "state/app_state.h"

namespace tav::test {
namespace {

TEST(DailyTableTest, DaysAcrossTheYear) {
    struct Case {
        int32_t month, day;
        uint16_t lesson;
    };
    const Case cases[] = {
        {7, 1, 12},   {7, 10, 18}, {1, 15, 93},  {6, 29, 149}, {6, 30, 12},  {7, 30, 34},
        {8, 1, 34},   {8, 30, 44}, {9, 30, 58},  {10, 22, 66}, {10, 23, 66}, {12, 14, 82},
        {12, 30, 86}, {1, 1, 86},  {2, 30, 115}, {3, 29, 123}, {4, 30, 132}, {5, 9, 136},
    };
    for (const Case& c : cases)
        EXPECT_EQ(DailyTableCell(c.month, c.day), c.lesson) << c.month << "/" << c.day;
    for (int32_t day = 1; day <= 30; ++day)
        EXPECT_EQ(DailyTableCell(kAdarII, day), 86) << "Adar II " << day;
    EXPECT_EQ(DailyTableCell(0, 1), 0);
    EXPECT_EQ(DailyTableCell(14, 1), 0);
    EXPECT_EQ(DailyTableCell(7, 31), 0);
}

TEST(DailyTableTest, LessonsFollowTheYearWithoutGoingBack) {
    // Through the year from Tishri, no cell is lower than the one before
    // (Elul 30 wraps to the first lesson of the year), and the date reaches
    // exactly lessons 12..149.
    const int32_t order[] = {7, 8, 9, 10, 11, 12, 13, 1, 2, 3, 4, 5, 6};
    uint16_t previous = 12;
    bool seen[164] = {};
    for (int32_t month : order)
        for (int32_t day = 1; day <= 30; ++day) {
            const uint16_t lesson = DailyTableCell(month, day);
            seen[lesson] = true;
            if (month == 6 && day == 30) {
                EXPECT_EQ(lesson, 12);
                continue;
            }
            EXPECT_GE(lesson, previous) << month << "/" << day;
            previous = lesson;
        }
    for (int32_t lesson = 1; lesson <= 163; ++lesson)
        EXPECT_EQ(seen[lesson], lesson >= 12 && lesson <= 149) << lesson;
}

TEST(DailyTableTest, DailyLessonOfDates) {
    EXPECT_EQ(DailyLesson(AbsoluteFromGregorian(1, 1, 2000)), 66);   // 23 Tevet
    EXPECT_EQ(DailyLesson(AbsoluteFromGregorian(9, 19, 2009)), 12);  // 1 Tishri
    EXPECT_EQ(DailyLesson(AbsoluteFromGregorian(9, 28, 2009)), 18);  // 10 Tishri
    EXPECT_EQ(DailyLesson(AbsoluteFromGregorian(3, 21, 2000)), 86);  // 14 Adar II
}

class SelectLessonTest : public CoreTest {
  protected:
    void SetToday(int32_t year, int32_t month, int32_t day) {
        shell.year = year;
        shell.month = month;
        shell.day = day;
    }
};

TEST_F(SelectLessonTest, TodaysLessonComesFromTheClock) {
    SetToday(2009, 9, 19);  // 1 Tishri 5770
    gApp.appFlags = kDefaultAppFlags;
    gApp.lesson = 0;
    gApp.lastPosition = 7;
    SelectLessonForDate(0, 0);
    EXPECT_EQ(gApp.lesson, 12);
    EXPECT_EQ(gApp.lastPosition, 0);
    EXPECT_EQ(gApp.appFlags, kDefaultAppFlags);

    // Same day again: same lesson, the stored top row stays.
    gApp.lastPosition = 40;
    SelectLessonForDate(0, 0);
    EXPECT_EQ(gApp.lesson, 12);
    EXPECT_EQ(gApp.lastPosition, 40);
}

TEST_F(SelectLessonTest, AManualLessonSurvivesARestartUnlessForced) {
    gApp.appFlags = kDefaultAppFlags | FlagManualLesson;
    gApp.lesson = 5;
    gApp.lastPosition = 33;
    SetToday(2000, 1, 1);  // lesson 66

    SelectLessonForDate(0, 0);  // start-up without "/today"
    EXPECT_EQ(gApp.lesson, 5);
    EXPECT_EQ(gApp.lastPosition, 33);
    EXPECT_NE(gApp.appFlags & FlagManualLesson, 0u);

    SelectLessonForDate(0, 1);  // "/today", or the Today command
    EXPECT_EQ(gApp.lesson, 66);
    EXPECT_EQ(gApp.lastPosition, 0);
    EXPECT_EQ(gApp.appFlags, kDefaultAppFlags);
}

TEST_F(SelectLessonTest, TheUsersChoice) {
    gApp.appFlags = kDefaultAppFlags;
    gApp.lesson = 66;
    gApp.lastPosition = 9;
    SelectLessonForDate(66, 1);  // the lesson that is already current
    EXPECT_EQ(gApp.lesson, 66);
    EXPECT_EQ(gApp.lastPosition, 9);
    EXPECT_NE(gApp.appFlags & FlagManualLesson, 0u);

    SelectLessonForDate(150, 1);
    EXPECT_EQ(gApp.lesson, 150);
    EXPECT_EQ(gApp.lastPosition, 0);
    gApp.lastPosition = 12;
    SelectLessonForDate(150, 1);
    EXPECT_EQ(gApp.lastPosition, 12);
    EXPECT_EQ(gApp.appFlags, kDefaultAppFlags | FlagManualLesson);
}

// One rule decides which lesson start-up opens, for the reader (which makes
// it current) and for --lesson-for (which only tells it): a stored number
// that is no lesson never stands as a choice, even with the flag that says
// it was chosen by hand, so both open today's lesson.
TEST_F(SelectLessonTest, StartUpAndLessonForAgreeOnEveryStoredLesson) {
    SetToday(2000, 1, 1);  // lesson 66
    struct Case {
        uint16_t stored;
        bool byHand;
        int32_t force;
        uint16_t opened;
    };
    const Case cases[] = {
        {12, true, 0, 12},  {163, true, 0, 163}, {12, true, 1, 66},  {12, false, 0, 66},
        {0, true, 0, 66},   {164, true, 0, 66},  {999, true, 0, 66}, {0, false, 0, 66},
        {66, false, 0, 66}, {66, true, 1, 66},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << c.stored << (c.byHand ? " by hand" : "") << " force " << c.force);
        const bool stands = c.byHand && c.force == 0 && c.opened == c.stored;
        EXPECT_EQ(StoredChoiceStands(c.stored, c.byHand, c.force), stands);
        EXPECT_EQ(LessonForStart(c.stored, c.byHand, c.force), c.opened);

        gApp.lesson = c.stored;
        gApp.lastPosition = 30;
        gApp.appFlags = kDefaultAppFlags | (c.byHand ? FlagManualLesson : 0);
        SelectLessonForDate(0, c.force);
        EXPECT_EQ(gApp.lesson, c.opened);
        EXPECT_EQ(gApp.lastPosition, c.opened == c.stored ? 30 : 0);
        EXPECT_EQ((gApp.appFlags & FlagManualLesson) != 0, stands);
    }
}

}  // namespace
}  // namespace tav::test
