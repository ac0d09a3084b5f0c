// `tavrelon --search` as a user runs it, checked against the almanac's
// sources: every occurrence there is listed once, in lesson order.

#include <gtest/gtest.h>

#include <cctype>
#include <filesystem>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "cli/run_command.h"

namespace tav::test {
namespace {

const std::string kTavrelon = TAVRELON_EXE;
const std::filesystem::path kSources = ALMANAC_SOURCES;

struct Line {
    int lesson;
    int offset;
    int length;
    std::string text;
};

std::vector<Line> Parse(const std::string& out) {
    std::vector<Line> lines;
    std::istringstream in(out);
    std::string row;
    while (std::getline(in, row)) {
        std::istringstream fields(row);
        Line line{};
        std::string lesson, offset, length;
        std::getline(fields, lesson, '\t');
        std::getline(fields, offset, '\t');
        std::getline(fields, length, '\t');
        std::getline(fields, line.text);
        line.lesson = std::stoi(lesson);
        line.offset = std::stoi(offset);
        line.length = std::stoi(length);
        lines.push_back(line);
    }
    return lines;
}

// Occurrences of `pattern` in the texts of lesson `n`'s source whose kind
// line is Hebrew (`hebrew` true) or not.
int CountInSource(int n, const std::regex& pattern, bool hebrew) {
    char name[32];
    std::snprintf(name, sizeof(name), "lesson-%03d.txt", n);
    std::istringstream in(ReadWhole(kSources / name));
    int count = 0;
    for (std::string row; std::getline(in, row);) {
        const size_t bar = row.find(" | ");
        if (row.empty() || row[0] == '#' || bar == std::string::npos)
            continue;
        if ((row.substr(0, bar).find("hebrew") != std::string::npos) != hebrew)
            continue;
        const std::string text = row.substr(bar + 3);
        count += static_cast<int>(std::distance(
            std::sregex_iterator(text.begin(), text.end(), pattern), std::sregex_iterator()));
    }
    return count;
}

class SearchCliTest : public ::testing::Test {
  protected:
    TempDir dir;

    CommandResult Tavrelon(const std::string& args) {
        return RunCommand(Quote(kTavrelon) + " " + args, dir.path());
    }

    // Checks that the lines list, lesson by lesson, as many matches as the
    // sources hold, each of whose text fits `shape`.
    void ExpectEveryOccurrence(const std::vector<Line>& lines, const std::regex& source,
                               bool hebrew, const std::regex& shape) {
        std::map<int, int> listed;
        int previous = 0;
        for (const Line& line : lines) {
            EXPECT_GE(line.lesson, previous) << "lessons in order";
            previous = line.lesson;
            ++listed[line.lesson];
            EXPECT_TRUE(std::regex_match(line.text, shape)) << line.text;
        }
        int total = 0;
        for (int n = 1; n <= 163; ++n) {
            const int expected = CountInSource(n, source, hebrew);
            total += expected;
            EXPECT_EQ(listed.count(n) != 0 ? listed[n] : 0, expected) << "lesson " << n;
        }
        EXPECT_GT(total, 100);
    }
};

TEST_F(SearchCliTest, AHebrewWordTypedInReadingOrder) {
    const CommandResult r = Tavrelon("--search יהוה");
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err, "");
    const std::vector<Line> lines = Parse(r.out);
    ExpectEveryOccurrence(lines, std::regex("יהוה"), true, std::regex("יהוה"));
    for (const Line& line : lines)
        EXPECT_EQ(line.length, 4);
}

TEST_F(SearchCliTest, WildcardsInLatinText) {
    // Latin letters match in either case.
    const CommandResult r = Tavrelon("--search 'L?RD'");
    ASSERT_EQ(r.status, 0) << r.err;
    ExpectEveryOccurrence(Parse(r.out), std::regex("L.RD", std::regex::icase), false,
                          std::regex("L.RD", std::regex::icase));

    // '*' spans as little as it can: from the nearest "the" before "LORD".
    const CommandResult star = Tavrelon("--search 'the*LORD'");
    ASSERT_EQ(star.status, 0) << star.err;
    const std::vector<Line> lines = Parse(star.out);
    ASSERT_FALSE(lines.empty());
    for (const Line& line : lines) {
        std::string lower = line.text;
        for (char& c : lower)
            c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        EXPECT_EQ(lower.rfind("the", 0), 0u) << line.text;
        EXPECT_EQ(lower.find("the", 1), std::string::npos) << line.text;
        EXPECT_EQ(static_cast<int>(line.text.size()), line.length);
    }
}

// Letters are stored as the same bytes in both scripts: a Hebrew pattern
// must find Hebrew only, a Latin one English only, in any case.
TEST_F(SearchCliTest, EachScriptFindsItsOwnText) {
    const CommandResult hem = Tavrelon("--search הם");
    ASSERT_EQ(hem.status, 0) << hem.err;
    ExpectEveryOccurrence(Parse(hem.out), std::regex("הם"), true, std::regex("הם"));

    const CommandResult god = Tavrelon("--search god");
    ASSERT_EQ(god.status, 0) << god.err;
    const std::vector<Line> lines = Parse(god.out);
    ExpectEveryOccurrence(lines, std::regex("god", std::regex::icase), false,
                          std::regex("god", std::regex::icase));
    std::set<std::string> spellings;
    for (const Line& line : lines)
        spellings.insert(line.text);
    EXPECT_TRUE(spellings.count("God") == 1 && spellings.count("GOD") == 1)
        << god.out.substr(0, 200);

    // Without letters both scripts are searched; with letters of both, nothing.
    const CommandResult comma = Tavrelon("--search ,");
    ASSERT_EQ(comma.status, 0) << comma.err;
    const std::vector<Line> commas = Parse(comma.out);
    int total = 0;
    for (int n = 1; n <= 163; ++n)
        total += CountInSource(n, std::regex(","), true) + CountInSource(n, std::regex(","), false);
    EXPECT_EQ(static_cast<int>(commas.size()), total);
    const CommandResult both = Tavrelon("--search 'aא'");
    EXPECT_EQ(both.status, 1);
    EXPECT_EQ(both.err, "Not Found!\n");
}

// Within a lesson the matches of English text come in reading order: from
// the start of each paragraph.
TEST_F(SearchCliTest, EnglishMatchesComeFromTheParagraphsStart) {
    const CommandResult r = Tavrelon("--search the");
    ASSERT_EQ(r.status, 0) << r.err;
    const std::vector<Line> lines = Parse(r.out);
    ASSERT_GT(lines.size(), 1000u);
    for (size_t i = 1; i < lines.size(); ++i) {
        if (lines[i].lesson == lines[i - 1].lesson) {
            EXPECT_GT(lines[i].offset, lines[i - 1].offset) << "lesson " << lines[i].lesson;
        }
    }
}

TEST_F(SearchCliTest, NothingFoundAndUsage) {
    const CommandResult none = Tavrelon("--search zqzqz");
    EXPECT_EQ(none.status, 1);
    EXPECT_EQ(none.out, "");
    EXPECT_EQ(none.err, "Not Found!\n");

    const std::string longest(33, 'q');
    EXPECT_EQ(Tavrelon("--search " + longest).status, 1) << "33 characters are a pattern";
    for (const std::string& args :
         {"--search " + longest + "q", std::string("--search"), std::string("--search ''"),
          std::string("--search a b"), "--search " + std::string(17, 'q') + std::string(17, 'x')}) {
        SCOPED_TRACE(args);
        const CommandResult r = Tavrelon(args);
        EXPECT_EQ(r.status, 2);
        EXPECT_EQ(r.out, "");
        EXPECT_NE(r.err.find("usage: tavrelon --search PATTERN"), std::string::npos);
    }
    // 33 Hebrew letters are 33 characters, not 66 bytes.
    std::string hebrew;
    for (int i = 0; i < 33; ++i)
        hebrew += "א";
    EXPECT_EQ(Tavrelon("--search " + hebrew).status, 1);
}

}  // namespace
}  // namespace tav::test
