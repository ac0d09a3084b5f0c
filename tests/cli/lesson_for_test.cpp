// `tavrelon --lesson-for` as a user runs it.

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>

#include "cli/run_command.h"

namespace tav::test {
namespace {

const std::string kTavrelon = TAVRELON_EXE;

class LessonForTest : public ::testing::Test {
  protected:
    TempDir dir;

    CommandResult Tavrelon(const std::string& args) {
        return RunCommand(Quote(kTavrelon) + " " + args, dir.path());
    }
};

TEST_F(LessonForTest, OneDate) {
    const CommandResult r = Tavrelon("--lesson-for 2000-01-01");
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, "2000-01-01 5760-10-23 66\n");
    EXPECT_EQ(r.err, "");
}

TEST_F(LessonForTest, ARangeAcrossTheNewYear) {
    const CommandResult r = Tavrelon("--lesson-for 2009-09-18..2009-09-20");
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out,
              "2009-09-18 5769-6-29 149\n"
              "2009-09-19 5770-7-1 12\n"
              "2009-09-20 5770-7-2 13\n");
}

// Long enough to fill the output buffer a few times: no line may be lost or
// cut at the buffer's edges.
// Every day the mode accepts, 0001-01-01 to 9999-12-31: one line each, in
// order, with a Hebrew date that exists (months 1..13, days 1..30) and a
// lesson of the almanac. (That each Hebrew date converts back to its day is
// the calendar's own test.)
TEST_F(LessonForTest, EveryAcceptedDay) {
    using namespace std::chrono;
    const CommandResult r = Tavrelon("--lesson-for 0001-01-01..9999-12-31");
    ASSERT_EQ(r.status, 0) << r.err;
    sys_days day = sys_days{year{1} / January / 1};
    size_t lines = 0;
    for (size_t at = 0; at < r.out.size(); ++lines) {
        const size_t end = r.out.find('\n', at);
        ASSERT_NE(end, std::string::npos);
        const std::string line = r.out.substr(at, end - at);
        const year_month_day ymd{day};
        char expected[16];
        std::snprintf(expected, sizeof expected, "%04d-%02u-%02u ", static_cast<int>(ymd.year()),
                      static_cast<unsigned>(ymd.month()), static_cast<unsigned>(ymd.day()));
        ASSERT_EQ(line.compare(0, 11, expected), 0) << line;
        int hebrewYear = 0, month = 0, dayOfMonth = 0, lesson = 0;
        char rest = 0;
        ASSERT_EQ(std::sscanf(line.c_str() + 11, "%d-%d-%d %d%c", &hebrewYear, &month, &dayOfMonth,
                              &lesson, &rest),
                  4)
            << line;
        const bool valid = hebrewYear >= 3761 && hebrewYear <= 13761 && month >= 1 && month <= 13 &&
                           dayOfMonth >= 1 && dayOfMonth <= 30 && lesson >= 1 && lesson <= 163;
        ASSERT_TRUE(valid) << line;
        at = end + 1;
        day += days{1};
    }
    EXPECT_EQ(lines, 3652059u);
    EXPECT_NE(r.out.find("\n2200-12-31 5961-"), std::string::npos);
}

TEST_F(LessonForTest, TheEndsOfTheYearRange) {
    // January of Gregorian year G lies in Hebrew year G + 3760, December in G + 3761.
    CommandResult r = Tavrelon("--lesson-for 0001-01-01..0001-01-02");
    EXPECT_EQ(r.status, 0);
    EXPECT_TRUE(r.out.starts_with("0001-01-01 3761-")) << r.out;
    EXPECT_NE(r.out.find("\n0001-01-02 3761-"), std::string::npos) << r.out;
    EXPECT_EQ(std::count(r.out.begin(), r.out.end(), '\n'), 2);
    r = Tavrelon("--lesson-for 9999-12-31");
    EXPECT_EQ(r.status, 0);
    EXPECT_TRUE(r.out.starts_with("9999-12-31 13760-")) << r.out;
}

TEST_F(LessonForTest, UsageErrorsExitWith2) {
    const char* const cases[] = {
        "--lesson-for",
        "--lesson-for 2000-1-1",
        "--lesson-for 2000-02-30",
        "--lesson-for 1900-02-29",
        "--lesson-for 0000-12-31",
        "--lesson-for 10000-01-01",
        "--lesson-for ' 2000-01-01'",
        "--lesson-for 2000-01-02..2000-01-01",
        "--lesson-for 2000-01-01..",
        "--lesson-for 2000-01-01..2000-01-02..2000-01-03",
        "--lesson-for 2000-01-01 2000-01-02",
    };
    for (const char* args : cases) {
        SCOPED_TRACE(args);
        const CommandResult r = Tavrelon(args);
        EXPECT_EQ(r.status, 2);
        EXPECT_EQ(r.out, "");
        EXPECT_NE(r.err.find("usage: tavrelon --lesson-for FROM[..TO]"), std::string::npos);
        EXPECT_NE(r.err.find("YYYY-MM-DD"), std::string::npos);
    }
    // A leap day exists in leap years.
    EXPECT_EQ(Tavrelon("--lesson-for 2000-02-29").status, 0);
    // A line end pasted with the date stays on the message's one line.
    const CommandResult pasted = Tavrelon("--lesson-for \"$(printf '2000-01-01\\nx')\"");
    EXPECT_EQ(pasted.status, 2);
    EXPECT_NE(pasted.err.find("\"2000-01-01\\x0Ax\" is not a date"), std::string::npos)
        << pasted.err;
}

TEST_F(LessonForTest, AFailedWriteIsAnError) {
    if (!std::filesystem::exists("/dev/full"))
        GTEST_SKIP() << "no /dev/full";
    const CommandResult r = RunCommand(
        "sh -c " + Quote(Quote(kTavrelon) + " --lesson-for 2000-01-01 >/dev/full"), dir.path());
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("cannot write"), std::string::npos) << r.err;
}

}  // namespace
}  // namespace tav::test
