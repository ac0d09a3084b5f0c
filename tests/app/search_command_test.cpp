// Search Again: where the search of the lesson shown starts, the order in
// which lessons are searched, and how a find is shown.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "app/commands.h"
#include "app/main_view.h"
#include "app/main_window.h"
#include "app/search_command.h"
#include "app/search_results.h"
#include "app/session.h"
#include "fakes/main_view_fixture.h"
#include "platform/messages.h"
#include "search/search_lessons.h"
#include "state/app_state.h"
#include "view/paint.h"

namespace tav::test {
namespace {

using Records = std::vector<std::pair<uint8_t, std::string>>;

class SearchCommandTest : public MainViewTest {
  protected:
    void SetUp() override {
        MainViewTest::SetUp();
        gApp.mainWindow = kMainWindow;
    }

    // Makes lesson `lesson` a document of the given records.
    void AddRecords(int lesson, const Records& records) {
        std::vector<uint8_t> doc;
        for (const auto& [attribute, text] : records) {
            doc.push_back(attribute);
            doc.push_back(0);
            doc.insert(doc.end(), text.begin(), text.end());
            doc.push_back(0);
        }
        std::vector<uint8_t> blob;
        ASSERT_EQ(tools::MakeResourceBlob(doc.data(), doc.size(), &blob), tools::kBlobOk);
        resources.blobs[static_cast<uint16_t>(1000 + lesson)] = blob;
    }

    // Lesson `lesson` as RowsDocument makes it, with some rows replaced.
    void AddRows(int lesson, int rows, const std::vector<std::pair<int, std::string>>& replaced) {
        Records records;
        for (int r = 0; r < rows; ++r)
            records.emplace_back(0x01, "L" + std::to_string(lesson) + " r" + std::to_string(r));
        for (const auto& [row, text] : replaced)
            records[static_cast<size_t>(row)].second = text;
        AddRecords(lesson, records);
    }

    void Show(uint16_t lesson, uint16_t topRow) {
        DestroyTextView(gApp.mainView);
        gApp.mainView = nullptr;
        gApp.lesson = lesson;
        gApp.lastPosition = topRow;
        ASSERT_EQ(CreateMainView(kMainWindow), 0);
        ASSERT_NE(gApp.mainView->document, nullptr);
        resources.asked.clear();
    }

    void SetPattern(const std::string& bytes, PatternScript script = PatternScript::kEveryRecord) {
        std::memset(gApp.searchPattern, 0, sizeof(gApp.searchPattern));
        std::memcpy(gApp.searchPattern, bytes.data(), bytes.size());
        gApp.searchScript = script;
    }

    // The highlighted bytes of the MainView.
    std::string Highlighted() const {
        const TextView* view = gApp.mainView;
        return std::string(reinterpret_cast<const char*>(view->document) + view->highlightStart,
                           view->highlightEnd - view->highlightStart);
    }

    // The text of the record that holds the highlight.
    std::string HighlightedRecord() const {
        const auto* doc = reinterpret_cast<const char*>(gApp.mainView->document);
        size_t at = gApp.mainView->highlightStart;
        while (at > 0 && doc[at - 1] != 0)
            --at;
        return doc + at;
    }

    static std::vector<uint16_t> Ids(int first, int last) {
        std::vector<uint16_t> ids;
        for (int n = first; n <= last; ++n)
            ids.push_back(static_cast<uint16_t>(1000 + n));
        return ids;
    }
};

TEST_F(SearchCommandTest, WithoutAPatternNothingHappens) {
    AddLesson(10, 40);
    Show(10, 5);
    surface.calls.clear();
    EXPECT_EQ(SearchAgain(kMainWindow), 0);
    EXPECT_TRUE(shell.boxes.empty());
    EXPECT_TRUE(resources.asked.empty());
    EXPECT_TRUE(surface.calls.empty());
}

TEST_F(SearchCommandTest, NotFoundAfterTheOtherLessonsInNumberOrder) {
    struct {
        uint16_t shown;
        std::vector<uint16_t> order;
    } const cases[] = {
        {163, Ids(1, 162)},
        {1, Ids(2, 163)},
        {40,
         [] {
             auto ids = Ids(41, 163);
             const auto before = Ids(1, 39);
             ids.insert(ids.end(), before.begin(), before.end());
             return ids;
         }()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.shown);
        resources.blobs.clear();
        shell.boxes.clear();
        AddLesson(c.shown, 40);
        Show(c.shown, 5);
        SetPattern("zz");
        constexpr WindowHandle kAsker = 0x5150;
        EXPECT_EQ(SearchAgain(kAsker), 0);
        EXPECT_EQ(resources.asked, c.order);
        ASSERT_EQ(shell.boxes.size(), 1u);
        EXPECT_EQ(shell.boxes[0].owner, kAsker);
        EXPECT_EQ(shell.boxes[0].text, u"Not Found!");
        EXPECT_EQ(shell.boxes[0].caption, u"Tavrelon");
        EXPECT_EQ(shell.boxes[0].flags, 0u) << "OK only, no icon";
        EXPECT_EQ(gApp.lesson, c.shown);
        EXPECT_EQ(gApp.mainView->topRow, 5);
        EXPECT_EQ(gApp.mainView->highlightEnd, 0);
    }
}

TEST_F(SearchCommandTest, TheLessonShownIsSearchedWholeLast) {
    // Row 1 lies above the view's top line: the first pass starts below it.
    AddRows(20, 40, {{1, "the needle"}});
    AddLesson(21, 40);
    AddLesson(19, 40);
    Show(20, 10);
    SetPattern("needle");
    EXPECT_EQ(SearchAgain(kMainWindow), 1);
    EXPECT_EQ(resources.asked.size(), 162u) << "every other lesson first";
    EXPECT_TRUE(shell.boxes.empty());
    EXPECT_EQ(gApp.lesson, 20);
    EXPECT_EQ(Highlighted(), "needle");
    EXPECT_EQ(gApp.mainView->topRow, 1);

    // The only match, highlighted: found again, the same way, after all
    // other lessons. The two that exist were kept decoded by the first
    // search; only the 160 missing ones are asked for again.
    resources.asked.clear();
    EXPECT_EQ(SearchAgain(kMainWindow), 1);
    EXPECT_EQ(resources.asked.size(), 160u);
    EXPECT_TRUE(shell.boxes.empty());
    EXPECT_EQ(Highlighted(), "needle");
    EXPECT_EQ(gApp.mainView->topRow, 1);
}

TEST_F(SearchCommandTest, AFindInAnotherLessonMakesItCurrentAndShowsIt) {
    AddLesson(12, 40);
    Records lesson40 = {{0xCC, "Title 40"}};
    for (int r = 1; r < 40; ++r)
        lesson40.emplace_back(0x01, r == 10 ? "a needle here" : "row " + std::to_string(r));
    AddRecords(40, lesson40);
    gApp.appFlags &= ~FlagManualLesson;
    Show(12, 7);
    host.checks.clear();
    surface.calls.clear();
    SetPattern("n??dle");

    EXPECT_EQ(SearchAgain(kMainWindow), 1);
    EXPECT_EQ(gApp.lesson, 40);
    EXPECT_NE(gApp.appFlags & FlagManualLesson, 0u);
    EXPECT_EQ(gApp.lastPosition, 0);
    // The match's line at the top (the title's gap row comes first), and the
    // highlight exactly the bytes that matched.
    const TextView* view = gApp.mainView;
    EXPECT_EQ(view->topRow, 11);
    EXPECT_STREQ(reinterpret_cast<const char*>(view->document + view->lines[10].start),
                 "a needle here");
    EXPECT_EQ(Highlighted(), "needle");
    EXPECT_EQ(host.checks.count(kCmdBookmark), 1u) << "the Bookmark mark follows the lesson";
    ASSERT_FALSE(host.scrolls.empty());
    EXPECT_EQ(host.scrolls.back().position, 11);
    // Drawn last: the highlight, then the title banner over the view.
    const auto drawn = surface.CallsOf(SurfaceOp::DrawText);
    ASSERT_GE(drawn.size(), 2u);
    EXPECT_EQ(drawn[drawn.size() - 2].text, u"needle");
    EXPECT_EQ(drawn[drawn.size() - 2].bkColour, kYellow);
    EXPECT_EQ(drawn.back().text, u"Title 40");
    EXPECT_EQ(drawn.back().textColour, kRed);
}

// A lesson number outside 1..163 (none chosen yet) would never be met again
// by the walk: every lesson is searched once and the walk ends.
TEST_F(SearchCommandTest, WithoutALessonShownEveryLessonIsSearchedOnce) {
    uint8_t pattern[kSearchPatternSize] = {'z', 'z', 0};
    for (uint16_t shown : {uint16_t{0}, uint16_t{200}}) {
        SCOPED_TRACE(shown);
        resources.asked.clear();
        SearchFind find{};
        EXPECT_EQ(FindNextMatch(nullptr, shown, kDocumentStart, pattern,
                                PatternScript::kEveryRecord, &find),
                  kFindNone);
        EXPECT_EQ(resources.asked, Ids(1, 163));
    }
}

// A find in another lesson whose last byte no line holds (a space the
// layout skipped) shows that lesson from its top, not at the row the
// lesson before was scrolled to.
TEST_F(SearchCommandTest, AFindNoLineHoldsShowsItsLessonFromTheTop) {
    AddLesson(12, 40);
    // 30 characters fit a line: it breaks at the spaces after "c", and the
    // next line starts after all of them. The last space belongs to no line.
    AddRows(40, 40, {{30, std::string(27, 'x') + "c    dddd"}});
    Show(12, 7);
    SetPattern("c    ");
    EXPECT_EQ(SearchAgain(kMainWindow), 1);
    EXPECT_EQ(gApp.lesson, 40);
    EXPECT_EQ(Highlighted(), "c    ");
    EXPECT_EQ(gApp.mainView->topRow, 0);
}

TEST_F(SearchCommandTest, StartPointFollowsTheTopLineAndTheHighlight) {
    AddLesson(7, 40);
    Show(7, 0);
    TextView* view = gApp.mainView;
    ASSERT_EQ(view->lastTopRow, 22);
    const LineEntry* lines = view->lines;
    const auto start = [&](int line) { return static_cast<uint16_t>(lines[line].start); };
    const auto length = [&](int line) {
        return static_cast<uint16_t>(LineStoredEnd(view->document, lines[line]) -
                                     lines[line].start);
    };
    struct {
        const char* why;
        uint16_t topRow;
        uint16_t highlightStart, highlightEnd;
        SearchPoint point;
    } const cases[] = {
        {"no highlight, room below: from the top line", 5, 0, 0, FromLine(start(5), length(5))},
        {"the highlight elsewhere, room below: from the top line", 5, start(30),
         static_cast<uint16_t>(start(30) + 2), FromLine(start(5), length(5))},
        {"the highlight at the top line's start: after it", 5, start(5),
         static_cast<uint16_t>(start(5) + 2), AfterMatch(start(5), start(5) + 2)},
        {"the highlight inside the top line: after it", 5, static_cast<uint16_t>(start(5) + 3),
         static_cast<uint16_t>(start(5) + 5), AfterMatch(start(5) + 3, start(5) + 5)},
        {"no room below: after the highlight", 22, static_cast<uint16_t>(start(30) + 2),
         static_cast<uint16_t>(start(30) + 4), AfterMatch(start(30) + 2, start(30) + 4)},
        {"no room below and no highlight: past the document", 22, 0, 0, kPastTheDocument},
        {"no line at or after the top row: past the document", 45, 0, 0, kPastTheDocument},
    };
    const auto same = [](SearchPoint a, SearchPoint b) {
        return a.at == b.at && a.firstFrom == b.firstFrom && a.lastBefore == b.lastBefore;
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.why);
        view->topRow = c.topRow;
        view->highlightStart = c.highlightStart;
        view->highlightEnd = c.highlightEnd;
        EXPECT_TRUE(same(SearchStartPoint(view), c.point));
    }
    EXPECT_TRUE(same(SearchStartPoint(nullptr), kPastTheDocument));
}

TEST_F(SearchCommandTest, StartPointCountsGapRows) {
    AddRecords(3, {{0x81, "gapped"}, {0x01, "second"}, {0x01, "third"}});
    Show(3, 0);
    TextView* view = gApp.mainView;
    view->lastTopRow = 3;  // as if the view were short
    view->topRow = 1;      // the gap row: the top line is "second"
    EXPECT_EQ(SearchStartPoint(view).at, view->lines[1].start);
}

// Repeated Search Again visits every match once, also one at the first
// byte of a record near the end of a lesson, and goes on to the next lesson.
TEST_F(SearchCommandTest, RepeatedSearchesWalkThroughTheMatchesAndMoveOn) {
    AddRows(5, 30, {{2, "row xq"}, {28, "xq tail"}});
    AddRows(6, 30, {{3, "six xq"}});
    Show(5, 0);
    SetPattern("xq");
    std::vector<std::pair<uint16_t, std::string>> visited;
    for (int i = 0; i < 4; ++i) {
        ASSERT_EQ(SearchAgain(kMainWindow), 1);
        visited.emplace_back(gApp.lesson, HighlightedRecord());
    }
    const std::vector<std::pair<uint16_t, std::string>> expected = {
        {5, "row xq"}, {5, "xq tail"}, {6, "six xq"}, {5, "row xq"}};
    EXPECT_EQ(visited, expected);
    EXPECT_TRUE(shell.boxes.empty());
}

TEST_F(SearchCommandTest, ALessonTheViewCannotShowIsPassedOver) {
    AddLesson(10, 40);
    AddRecords(11, {{0x01, ""}, {0x01, "xq in a lesson with an empty first paragraph"}});
    AddRows(12, 20, {{4, "xq"}});
    Show(10, 0);
    SetPattern("xq");
    EXPECT_EQ(SearchAgain(kMainWindow), 1);
    EXPECT_EQ(gApp.lesson, 12);
    EXPECT_EQ(Highlighted(), "xq");
}

TEST_F(SearchCommandTest, EnterAndTheCommandSearchAgain) {
    AddRows(10, 40, {{25, "row xq"}});
    Show(10, 0);
    SetPattern("xq");
    EXPECT_EQ(MainWindowProc(kMainWindow, kWmKeyDown, kVkReturn, 0), 0);
    EXPECT_EQ(HighlightedRecord(), "row xq");
    gApp.mainView->highlightStart = gApp.mainView->highlightEnd = 0;
    EXPECT_TRUE(IsCommandAvailable(kCmdSearchAgain));
    EXPECT_EQ(MainWindowProc(kMainWindow, kWmCommand, kCmdSearchAgain, 0), 0);
    EXPECT_EQ(HighlightedRecord(), "row xq");
    EXPECT_TRUE(host.defaultHandled.empty());
}

// Memory running out anywhere in a search ends the program in order (or,
// while a lesson is being loaded, passes that lesson over), never leaving a
// half-shown find or a block behind.
TEST_F(SearchCommandTest, RunningOutOfMemoryEndsInOrder) {
    AddLesson(12, 40);
    AddRows(40, 40, {{10, "a needle"}});
    bool aborted = false;
    for (int32_t n = 0; n < 200; ++n) {
        SCOPED_TRACE(n);
        gApp.quitRequested = false;
        shell.boxes.clear();
        Show(12, 3);
        SetPattern("needle");
        AllocFailAfter(n);
        const int32_t result = SearchAgain(kMainWindow);
        AllocFailAfter(-1);
        if (result == 1) {
            EXPECT_EQ(gApp.lesson, 40);
            EXPECT_EQ(Highlighted(), "needle");
            break;
        }
        ASSERT_EQ(shell.boxes.size(), 1u);
        EXPECT_EQ(gApp.lesson, 12);
        if (gApp.quitRequested) {
            aborted = true;
            EXPECT_EQ(shell.boxes[0].text, kOutOfMemoryText);
        } else {
            EXPECT_EQ(shell.boxes[0].text, u"Not Found!");
        }
    }
    EXPECT_TRUE(aborted);
}

// Shift+F3 walks the matches backward: the exact reverse of Search Again,
// across lessons and round from lesson 1 to the last lesson holding one.
TEST_F(SearchCommandTest, SearchBackIsSearchAgainReversed) {
    AddRows(5, 30, {{2, "row xq and xq"}, {28, "xq tail"}});
    AddRows(6, 30, {{3, "six xq"}});
    AddRecords(7, {{0x01, "seven"}, {0x11, "qx hebrew"}});
    Show(5, 0);
    SetPattern("xq");
    std::vector<std::pair<uint16_t, uint16_t>> forward;
    for (int i = 0; i < 5; ++i) {
        ASSERT_EQ(SearchAgain(kMainWindow), 1);
        forward.emplace_back(gApp.lesson, gApp.mainView->highlightStart);
    }
    // Lesson 5's two on one row come from the row's start.
    EXPECT_LT(forward[0].second, forward[1].second);
    std::vector<std::pair<uint16_t, uint16_t>> backward;
    for (int i = 0; i < 5; ++i) {
        ASSERT_EQ(SearchBack(kMainWindow), 1);
        backward.emplace_back(gApp.lesson, gApp.mainView->highlightStart);
    }
    const std::vector<std::pair<uint16_t, uint16_t>> expected = {forward[3], forward[2], forward[1],
                                                                 forward[0], forward[3]};
    EXPECT_EQ(backward, expected);
    EXPECT_TRUE(shell.boxes.empty());

    SetPattern("nowhere");
    EXPECT_EQ(SearchBack(kMainWindow), 0);
    ASSERT_EQ(shell.boxes.size(), 1u);
    EXPECT_EQ(shell.boxes[0].text, u"Not Found!");
}

TEST_F(SearchCommandTest, EscapeTakesTheHighlightAway) {
    AddRows(10, 40, {{25, "row xq"}});
    Show(10, 0);
    SetPattern("xq");
    ASSERT_EQ(SearchAgain(kMainWindow), 1);
    ASSERT_NE(gApp.mainView->highlightEnd, 0);
    surface.calls.clear();
    EXPECT_EQ(MainWindowProc(kMainWindow, kWmCommand, kCmdClearSelection, 0), 0);
    EXPECT_EQ(gApp.mainView->highlightStart, 0);
    EXPECT_EQ(gApp.mainView->highlightEnd, 0);
    EXPECT_FALSE(surface.calls.empty()) << "painted again";
}

// The results list: every match in almanac order, each row its lesson's
// title and paragraph with the match where it reads, and a row chosen
// shown in the main window.
TEST_F(SearchCommandTest, TheResultsListHoldsEveryMatchAndShowsTheOneChosen) {
    AddRecords(3, {{0xCC, "Title three"}, {0x01, "an xq here"}});
    AddRecords(9, {{0xCC, "Title nine"},
                   {0x01, std::string(60, 'a') + " xq " + std::string(60, 'b')},
                   {0x11, "qx ab"}});
    for (int lesson : {1, 2, 4, 5, 6, 7, 8})
        AddLesson(lesson, 5);
    Show(1, 0);
    SetPattern("xq", PatternScript::kLatin);
    EXPECT_EQ(MainWindowProc(kMainWindow, kWmCommand, kCmdSearchResults, 0), 0);
    ASSERT_EQ(host.resultsShown, std::vector<uint32_t>{2}) << "the Hebrew 'qx' is no Latin match";
    ASSERT_EQ(gApp.searchResults.count, 2u);
    EXPECT_EQ(gApp.searchResults.items[0].lesson, 3);
    EXPECT_EQ(gApp.searchResults.items[1].lesson, 9);

    struct {
        uint32_t index;
        std::u16string title, line;
        uint32_t emphasis;
    } const rows[] = {
        {0, u"Title three", u"an xq here", 3},
        {1, u"Title nine",
         u"\u2026" + std::u16string(23, u'a') + u" xq " + std::u16string(23, u'b') + u"\u2026", 25},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.index);
        ResultRow row{};
        ASSERT_EQ(DescribeMatch(gApp.searchResults.items[r.index], &row), kOk);
        EXPECT_EQ(row.title, r.title);
        EXPECT_EQ(row.line, r.line);
        EXPECT_EQ(row.emphasisStart, r.emphasis);
        EXPECT_EQ(row.line.substr(row.emphasisStart, row.emphasisLength), u"xq");
    }

    EXPECT_EQ(MainWindowProc(kMainWindow, kWmShowResult, 1, 0), 0);
    EXPECT_EQ(gApp.lesson, 9);
    EXPECT_EQ(Highlighted(), "xq");
    EXPECT_EQ(MainWindowProc(kMainWindow, kWmShowResult, 7, 0), 0) << "past the list: nothing";
    EXPECT_EQ(gApp.lesson, 9);

    // A Hebrew pattern lists the Hebrew paragraph only, read in its order.
    SetPattern("qx", PatternScript::kHebrew);
    EXPECT_EQ(MainWindowProc(kMainWindow, kWmCommand, kCmdSearchResults, 0), 0);
    ASSERT_EQ(gApp.searchResults.count, 1u);
    ResultRow row{};
    ASSERT_EQ(DescribeMatch(gApp.searchResults.items[0], &row), kOk);
    EXPECT_EQ(row.line, u"\u05D1\u05D0 \u05E7\u05E0");
    EXPECT_EQ(row.emphasisStart, 3u);
}

}  // namespace
}  // namespace tav::test
