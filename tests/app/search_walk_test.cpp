// Repeated Search Again over the built-in almanac visits every match exactly
// once, in the order `tavrelon --search` lists them, and then starts again:
// for Hebrew and English paragraphs, wrapped at two window widths, with
// wildcards, and with a pattern that matches in both scripts.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include "app/almanac_setup.h"
#include "app/main_view.h"
#include "app/search_cli.h"
#include "app/search_command.h"
#include "fakes/main_view_fixture.h"
#include "search/matcher.h"
#include "state/app_state.h"

namespace tav::test {
namespace {

// lesson, offset of the first byte, length
using Find = std::tuple<int, int, int>;

class SearchWalkTest : public MainViewTest {
  protected:
    void SetUp() override {
        MainViewTest::SetUp();
        std::string message;
        ASSERT_EQ(InstallAlmanac(nullptr, EmbeddedAlmanac(), &message), 0) << message;
        gApp.mainWindow = kMainWindow;
        surface.record = false;  // thousands of pages are painted
    }

    void TearDown() override {
        ReleaseAlmanac();
        MainViewTest::TearDown();
    }

    // What `tavrelon --search typed` prints, as finds.
    static std::vector<Find> Listed(const std::string& typed) {
        std::FILE* out = std::tmpfile();
        std::FILE* err = std::tmpfile();
        const char* args[] = {typed.c_str()};
        EXPECT_EQ(RunSearch(1, args, out, err), kSearchCliFound);
        std::rewind(out);
        std::vector<Find> finds;
        int lesson = 0, offset = 0, length = 0;
        char text[512];
        while (std::fscanf(out, "%d\t%d\t%d\t%511[^\n]\n", &lesson, &offset, &length, text) == 4)
            finds.emplace_back(lesson, offset, length);
        std::fclose(out);
        std::fclose(err);
        return finds;
    }

    // The pattern as the search dialog makes it from `typed`.
    static void SetPattern(const std::string& typed) {
        std::u16string units;
        for (size_t i = 0; i < typed.size();) {
            // UTF-8 of one or two bytes is all the patterns here hold.
            const auto b = static_cast<unsigned char>(typed[i]);
            if (b < 0x80) {
                units += static_cast<char16_t>(b);
                i += 1;
            } else {
                units += static_cast<char16_t>(((b & 0x1F) << 6) | (typed[i + 1] & 0x3F));
                i += 2;
            }
        }
        ASSERT_EQ(PatternFromReadingText(units.c_str(), gApp.searchPattern, &gApp.searchScript),
                  kOk);
    }
};

TEST_F(SearchWalkTest, SearchAgainVisitsEveryMatchOnceInTheListedOrder) {
    const char* const patterns[] = {"lord", "יהוה", "h?s", "ש*ם", ","};
    for (const int width : {330, 520}) {
        for (const char* typed : patterns) {
            SCOPED_TRACE(std::string(typed) + " at " + std::to_string(width));
            const std::vector<Find> listed = Listed(typed);
            ASSERT_GT(listed.size(), 100u);
            // Start before the first match: lesson 1 at its top, nothing
            // highlighted.
            DestroyTextView(gApp.mainView);
            gApp.mainView = nullptr;
            host.client = SurfaceRect{0, 0, width, 600};
            gApp.lesson = 1;
            gApp.lastPosition = 0;
            ASSERT_EQ(CreateMainView(kMainWindow), 0);
            SetPattern(typed);

            // A lesson that fits the window without a highlight is searched
            // last, so the walk may begin anywhere: from its first find on
            // it must follow the list, round to where it began.
            std::vector<Find> visited;
            std::set<Find> seen;
            size_t begin = 0;
            for (size_t i = 0; i <= listed.size(); ++i) {
                ASSERT_EQ(SearchAgain(kMainWindow), 1);
                const TextView* view = gApp.mainView;
                const Find find{gApp.lesson, view->highlightStart,
                                view->highlightEnd - view->highlightStart};
                if (i == 0) {
                    const auto at = std::find(listed.begin(), listed.end(), find);
                    ASSERT_NE(at, listed.end()) << "a find --search does not list";
                    begin = static_cast<size_t>(at - listed.begin());
                }
                const Find& expected = listed[(begin + i) % listed.size()];
                if (find != expected) {
                    ADD_FAILURE() << "press " << i << ": lesson " << std::get<0>(find) << " offset "
                                  << std::get<1>(find) << ", listed lesson "
                                  << std::get<0>(expected) << " offset " << std::get<1>(expected);
                    break;
                }
                visited.push_back(find);
                seen.insert(find);
            }
            EXPECT_EQ(seen.size(), listed.size()) << "each match once";
            ASSERT_EQ(visited.size(), listed.size() + 1);
            EXPECT_EQ(visited.back(), visited.front()) << "and round again";
            EXPECT_TRUE(shell.boxes.empty());
        }
    }
}

}  // namespace
}  // namespace tav::test
