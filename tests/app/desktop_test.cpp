// What the desktop adds to the reader, in the core: page margins, the
// reading position through resizes and size changes, zoom steps, night
// reading and its setting, the title and where the reader is, and the
// window's stored place.
#include "app/desktop.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <string>

#include "app/main_view.h"
#include "app/main_window.h"
#include "app/session.h"
#include "app/startup.h"
#include "fakes/fake_registry.h"
#include "fakes/main_view_fixture.h"
#include "platform/messages.h"
#include "settings/settings.h"
#include "view/scrolling.h"

namespace tav::test {
namespace {

// 1 January 2000, the fake shell's date, is 23 Tevet 5760: lesson 66.
constexpr int kToday = 66;

class DesktopTest : public MainViewTest {
  protected:
    FakeRegistry registry;

    void SetUp() override {
        MainViewTest::SetUp();
        gPlatform.registry = &registry;
    }

    void Start() {
        BeginStartup(u"");
        gApp.pageMargins = true;
        gApp.font.asciiBase = 1488;
        LoadSession();
        ASSERT_EQ(MainWindowProc(kMainWindow, kWmCreate, 0, 0), 0);
    }

    // Today's lesson as `records` left-aligned records, record r's text
    // made by `text`(r).
    void AddTodaysLesson(int records, const std::function<std::string(int)>& text) {
        std::vector<uint8_t> doc;
        for (int r = 0; r < records; ++r) {
            doc.push_back(0x01);
            doc.push_back(0x00);
            const std::string t = text(r);
            doc.insert(doc.end(), t.begin(), t.end());
            doc.push_back(0);
        }
        doc.push_back(0);
        std::vector<uint8_t> blob;
        ASSERT_EQ(tools::MakeResourceBlob(doc.data(), doc.size() - 1, &blob), tools::kBlobOk);
        resources.blobs[1000 + kToday] = blob;
    }

    std::u16string Title() {
        char16_t text[96];
        MainWindowTitle(text, std::size(text));
        return text;
    }
};

TEST_F(DesktopTest, ThePageHasAMarginOfHalfALine) {
    AddLesson(kToday, 60);
    surface.metrics.height = 20;  // half a line: 10 pixels
    Start();
    const TextView* view = gApp.mainView;
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(view->left, 10);
    EXPECT_EQ(view->top, 10);
    EXPECT_EQ(view->width, 240 - 20);
    EXPECT_EQ(view->height, 294 - 20);
    // The margin is the page's: a tap there pages as a tap on the text does.
    EXPECT_TRUE(HitView(view, gApp.pageMargin, gApp.surroundingGutter, 2, 250))
        << "in the left margin";
    EXPECT_TRUE(HitView(view, gApp.pageMargin, gApp.surroundingGutter, 120, 292))
        << "in the bottom margin";
    EXPECT_FALSE(HitView(view, gApp.pageMargin, gApp.surroundingGutter, 120, 300))
        << "beyond the window";
    const uint16_t top = view->topRow;
    MainWindowProc(kMainWindow, kWmLButtonDown, 0, static_cast<intptr_t>(MakeWord(120, 290)));
    EXPECT_GT(gApp.mainView->topRow, top) << "a tap in the bottom margin pages down";

    // The whole client area is painted as the page.
    surface.calls.clear();
    MainWindowProc(kMainWindow, kWmPaint, 0, 0);
    const auto fills = surface.CallsOf(SurfaceOp::FillRect);
    ASSERT_FALSE(fills.empty());
    EXPECT_EQ(fills[0].rect.left, 0);
    EXPECT_EQ(fills[0].rect.right, 240);
    EXPECT_EQ(fills[0].rect.bottom, 294);
}

TEST_F(DesktopTest, WithoutMarginsTheViewFillsTheClientArea) {
    AddLesson(kToday, 60);
    BeginStartup(u"");
    LoadSession();
    MainWindowProc(kMainWindow, kWmCreate, 0, 0);
    EXPECT_EQ(gApp.mainView->left, 0);
    EXPECT_EQ(gApp.mainView->width, 240);
}

// A resize keeps the text that was at the top at the top: here rows of
// two words that break into two lines at the narrow width.
TEST_F(DesktopTest, AResizeKeepsTheFirstVisibleText) {
    AddTodaysLesson(60, [](int r) { return "row" + std::to_string(r) + " text"; });
    Start();
    for (int i = 0; i < 30; ++i)
        MainWindowProc(kMainWindow, kWmKeyDown, kVkDown, 0);
    const std::string before = TopLineText();
    ASSERT_EQ(before.substr(0, 6), "row30 ");

    // Narrow: every row takes two lines, so row 30 is near row 60 now.
    host.client = SurfaceRect{0, 0, surface.Width("row30") + 30, 294};
    MainWindowProc(kMainWindow, kWmSize, 0,
                   static_cast<intptr_t>(MakeWord(static_cast<uint32_t>(host.client.right), 294)));
    EXPECT_EQ(TopLineText().substr(0, 5), "row30");
    // And wide again.
    host.client = SurfaceRect{0, 0, 240, 294};
    MainWindowProc(kMainWindow, kWmSize, 0, static_cast<intptr_t>(MakeWord(240, 294)));
    EXPECT_EQ(TopLineText(), before);
}

TEST_F(DesktopTest, ZoomStepsStayWithinTheirBounds) {
    struct {
        int32_t cell;
        bool larger;
        int32_t next;
    } const cases[] = {
        {16, true, 17},   {16, false, 15},  {40, true, 44}, {44, false, 40},   {8, false, 8},
        {144, true, 144}, {140, true, 144}, {3, true, 8},   {500, false, 144},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.cell << (c.larger ? " larger" : " smaller"));
        EXPECT_EQ(ZoomStep(c.cell, c.larger), c.next);
    }
}

// Zoom changes the size shown, never the size chosen in the font dialog:
// "FontSize" keeps the chosen one, Normal Text Size returns to it, and the
// zoom itself is kept apart for the next start.
TEST_F(DesktopTest, ZoomKeepsTheChosenSizeAndTheReadingPlace) {
    AddLesson(kToday, 120);
    surface.metricsByHeight[0] = FakeMetrics{8, 13, 12, 10};
    surface.metricsByHeight[16] = FakeMetrics{8, 16, 12, 13};
    surface.metricsByHeight[17] = FakeMetrics{9, 17, 13, 14};
    surface.metricsByHeight[15] = FakeMetrics{7, 15, 11, 12};
    registry.Put(kSettingsKey, u"FontSize", kRegDword, {16, 0, 0, 0});
    Start();
    EXPECT_EQ(gApp.font.height, 16);
    for (int i = 0; i < 40; ++i)
        MainWindowProc(kMainWindow, kWmKeyDown, kVkDown, 0);
    const std::string top = TopLineText();

    MainWindowProc(kMainWindow, kWmCommand, kCmdZoomIn, 0);
    EXPECT_EQ(gApp.font.height, 17);
    EXPECT_EQ(gApp.mainView->font.height, 17) << "the view draws in the new size";
    EXPECT_EQ(TopLineText(), top);
    MainWindowProc(kMainWindow, kWmCommand, kCmdZoomReset, 0);
    EXPECT_EQ(gApp.font.height, 16) << "the chosen size, not the desktop's default";
    MainWindowProc(kMainWindow, kWmCommand, kCmdZoomOut, 0);
    EXPECT_EQ(gApp.font.height, 15);
    EXPECT_EQ(TopLineText(), top);

    const auto stored = [this](const char16_t* name) {
        const FakeRegistry::Value* v = registry.Get(kSettingsKey, name);
        return v == nullptr ? std::vector<uint8_t>() : v->bytes;
    };
    MainWindowProc(kMainWindow, kWmQuitReader, 0, 0);
    EXPECT_EQ(stored(u"FontSize"), (std::vector<uint8_t>{16, 0, 0, 0}));
    EXPECT_EQ(stored(u"ZoomedFontSize"), (std::vector<uint8_t>{15, 0, 0, 0}));

    // The next start shows the zoom, and Ctrl+0 still finds the chosen size.
    Start();
    EXPECT_EQ(gApp.font.height, 15);
    MainWindowProc(kMainWindow, kWmCommand, kCmdZoomReset, 0);
    EXPECT_EQ(gApp.font.height, 16);
    MainWindowProc(kMainWindow, kWmQuitReader, 0, 0);
    EXPECT_EQ(stored(u"FontSize"), (std::vector<uint8_t>{16, 0, 0, 0}));
    EXPECT_EQ(stored(u"ZoomedFontSize"), (std::vector<uint8_t>{0, 0, 0, 0})) << "no zoom now";
}

// Without a size chosen, Normal Text Size is the desktop's default again
// and nothing is stored as a chosen size.
TEST_F(DesktopTest, NormalSizeWithoutAChosenSizeIsTheDefault) {
    AddLesson(kToday, 40);
    surface.metricsByHeight[0] = FakeMetrics{8, 16, 12, 13};
    surface.metricsByHeight[17] = FakeMetrics{9, 17, 13, 14};
    Start();
    MainWindowProc(kMainWindow, kWmCommand, kCmdZoomIn, 0);
    EXPECT_EQ(gApp.font.height, 17);
    MainWindowProc(kMainWindow, kWmCommand, kCmdZoomReset, 0);
    EXPECT_EQ(gApp.font.height, 0);
    EXPECT_EQ(gApp.mainView->font.height, 0);
    MainWindowProc(kMainWindow, kWmQuitReader, 0, 0);
    EXPECT_EQ(registry.Get(kSettingsKey, u"FontSize"), nullptr);
    EXPECT_EQ(registry.Get(kSettingsKey, u"ZoomedFontSize"), nullptr)
        << "a reader who never kept a zoom finds no such value";
}

// A wide window keeps the text in a centred column of about 75 average
// characters (8 pixels each here: 600), broken at that width; a narrow
// window and a "LineLength" of 0 keep the whole width.
TEST_F(DesktopTest, AWideWindowKeepsAReadableMeasure) {
    AddTodaysLesson(20, [](int) {
        std::string text;
        for (int w = 0; w < 60; ++w)
            text += "word" + std::to_string(w) + " ";
        return text;
    });
    surface.metrics = FakeMetrics{8, 16, 12, 13};  // a margin of 8

    struct Case {
        const char* what;
        int32_t clientWidth;
        int32_t lineLength;  // -1: none stored
        int32_t viewLeft, viewWidth;
    } const cases[] = {
        {"wide", 1000, -1, 8 + (984 - 600) / 2, 600},
        {"narrow", 400, -1, 8, 384},
        {"just the measure", 616, -1, 8, 600},
        {"a longer measure", 1400, 100, 8 + (1384 - 800) / 2, 800},
        {"the limit turned off", 1000, 0, 8, 984},
        {"a measure no one reads", 1000, 3, 8 + (984 - 600) / 2, 600},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        if (c.lineLength >= 0)
            registry.Put(kSettingsKey, u"LineLength", kRegDword,
                         {static_cast<uint8_t>(c.lineLength), 0, 0, 0});
        host.client = SurfaceRect{0, 0, c.clientWidth, 500};
        Start();
        const TextView* view = gApp.mainView;
        ASSERT_NE(view, nullptr);
        EXPECT_EQ(view->left, c.viewLeft);
        EXPECT_EQ(view->width, c.viewWidth);
        int32_t longest = 0;
        for (uint16_t i = 0; i < view->lineCount; ++i)
            longest = std::max<int32_t>(longest, view->lines[i].width);
        EXPECT_LE(longest, c.viewWidth);
        EXPECT_GT(longest, c.viewWidth - 100) << "lines fill the column";
        // Resized to the same width, the column stays where it is.
        MainWindowProc(kMainWindow, kWmSize, 0,
                       static_cast<intptr_t>(MakeWord(static_cast<uint32_t>(c.clientWidth), 500)));
        EXPECT_EQ(gApp.mainView->left, c.viewLeft);
        // A tap beside the column, in the lower half, pages as on the text.
        const uint16_t top = gApp.mainView->topRow;
        MainWindowProc(kMainWindow, kWmLButtonDown, 0, static_cast<intptr_t>(MakeWord(2, 400)));
        EXPECT_GT(gApp.mainView->topRow, top);
        MainWindowProc(kMainWindow, kWmQuitReader, 0, 0);
        registry.values.erase(
            {FakeRegistry::Fold(kSettingsKey), FakeRegistry::Fold(u"LineLength")});
    }
}

// A font asked for by its cell height may come with a smaller cell (the
// largest size that fits): Larger Text goes on from the size it asked for
// rather than asking for it again and staying where it is.
TEST_F(DesktopTest, LargerTextGrowsWhereTheFontFallsShortOfTheSizeAskedFor) {
    AddLesson(kToday, 40);
    surface.metricsByHeight[0] = FakeMetrics{8, 16, 12, 13};
    surface.metricsByHeight[17] = FakeMetrics{8, 16, 12, 13};  // asked for 17, a cell of 16
    surface.metricsByHeight[18] = FakeMetrics{9, 18, 13, 14};
    Start();
    MainWindowProc(kMainWindow, kWmCommand, kCmdZoomIn, 0);
    EXPECT_EQ(gApp.font.height, 17);
    MainWindowProc(kMainWindow, kWmCommand, kCmdZoomIn, 0);
    EXPECT_EQ(gApp.font.height, 18);
    MainWindowProc(kMainWindow, kWmCommand, kCmdZoomOut, 0);
    EXPECT_EQ(gApp.font.height, 17);
    MainWindowProc(kMainWindow, kWmCommand, kCmdZoomOut, 0);
    EXPECT_EQ(gApp.font.height, 15);
}

TEST_F(DesktopTest, NightReadingFollowsTheDesktopUntilChosenAndIsStored) {
    AddLesson(kToday, 40);
    host.desktopDark = true;
    Start();
    EXPECT_TRUE(host.night) << "nothing chosen: as the desktop";
    EXPECT_TRUE(host.checks.at(kCmdNight));
    MainWindowProc(kMainWindow, kWmCommand, kCmdNight, 0);
    EXPECT_FALSE(host.night);
    EXPECT_FALSE(host.checks.at(kCmdNight));
    MainWindowProc(kMainWindow, kWmQuitReader, 0, 0);
    const FakeRegistry::Value* stored = registry.Get(kSettingsKey, u"Night");
    ASSERT_NE(stored, nullptr);
    EXPECT_EQ(stored->bytes, (std::vector<uint8_t>{0, 0, 0, 0}));

    // The next run keeps the choice whatever the desktop says.
    DestroyTextView(gApp.mainView);
    gApp.mainView = nullptr;
    host.night = true;
    Start();
    EXPECT_FALSE(host.night);

    // Without a choice nothing is written.
    registry.values.clear();
    DestroyTextView(gApp.mainView);
    gApp.mainView = nullptr;
    host.desktopDark = false;
    Start();
    EXPECT_FALSE(host.night);
    MainWindowProc(kMainWindow, kWmQuitReader, 0, 0);
    EXPECT_EQ(registry.Get(kSettingsKey, u"Night"), nullptr);
}

TEST_F(DesktopTest, TheTitleAndWhereTheReaderIs) {
    EXPECT_EQ(Title(), u"Tavrelon") << "no lesson shown";
    // A lesson with a title and a subtitle: the subtitle names the window.
    const std::string doc = std::string("\xDC\x00", 2) + "cba" + std::string("\0\xC1\x00", 3) +
                            "Psalm 59" + std::string("\0\x01\x00", 3) + "text" +
                            std::string("\0\0", 2);
    std::vector<uint8_t> blob;
    ASSERT_EQ(tools::MakeResourceBlob(reinterpret_cast<const uint8_t*>(doc.data()), doc.size() - 1,
                                      &blob),
              tools::kBlobOk);
    resources.blobs[1000 + kToday] = blob;
    Start();
    EXPECT_EQ(Title(), u"Psalm 59 \u2013 Tavrelon");
    char16_t status[96];
    ReadingStatusText(status, std::size(status));
    EXPECT_EQ(std::u16string(status), u"Lesson 66 of 163 \u00B7 today 23 Tevet 5760");
    // A Hebrew title alone, in reading order.
    const std::string hebrew = std::string("\xDC\x00", 2) + "cba" + std::string("\0\x01\x00", 3) +
                               "text" + std::string("\0\0", 2);
    ASSERT_EQ(tools::MakeResourceBlob(reinterpret_cast<const uint8_t*>(hebrew.data()),
                                      hebrew.size() - 1, &blob),
              tools::kBlobOk);
    resources.blobs[1000 + kToday + 1] = blob;
    MainWindowProc(kMainWindow, kWmCommand, kCmdNext, 0);
    EXPECT_EQ(Title(), u"\u05D0\u05D1\u05D2 \u2013 Tavrelon");
    // A short buffer is cut and terminated.
    char16_t small[6];
    EXPECT_EQ(MainWindowTitle(small, std::size(small)), 5u);
    EXPECT_EQ(small[5], 0);
}

TEST_F(DesktopTest, TheWindowPlaceIsStoredAsText) {
    Start();
    WindowPlacement placement{};
    EXPECT_FALSE(LoadWindowPlacement(&placement)) << "nothing stored yet";
    StoreWindowPlacement(WindowPlacement{-20, 40, 700, 500, kPlacementMaximized});
    ASSERT_TRUE(LoadWindowPlacement(&placement));
    EXPECT_EQ(placement.x, -20);
    EXPECT_EQ(placement.height, 500);
    EXPECT_EQ(placement.state, kPlacementMaximized);
    // What a hand may have left there is refused whole.
    for (const char16_t* bad :
         {u"1 2 3", u"1 2 0 4 0", u"1 2 3 4 7", u"a b c d e", u"1 2 3 4 0 x"}) {
        WriteSettingString(u"WindowPlacement", bad);
        WindowPlacement kept{1, 1, 1, 1, 0};
        EXPECT_FALSE(LoadWindowPlacement(&kept));
        EXPECT_EQ(kept.width, 1);
    }
}

// The frame around the client area stays on the screen, title bar first:
// clamping the client area alone let a window saved at its screen's full
// size come back with its title bar above the top edge.
TEST(KeepFrameOnScreenTest, TheWholeFrameStaysWithinTheScreen) {
    const ScreenArea screen{0, 0, 1280, 900};
    const ScreenArea rightScreen{1280, 0, 1920, 1080};
    const FrameMargins frame{4, 30, 4, 4};
    struct Case {
        const char* what;
        WindowPlacement wanted;
        ScreenArea area;
        FrameMargins frame;
        WindowPlacement placed;
    } const cases[] = {
        {"already inside", {100, 100, 700, 600, 0}, screen, frame, {100, 100, 700, 600, 0}},
        {"saved at the screen's whole size",
         {0, 0, 1280, 900, 0},
         screen,
         frame,
         {4, 30, 1272, 866, 0}},
        {"title bar above the top", {200, 10, 700, 600, 0}, screen, frame, {200, 30, 700, 600, 0}},
        {"off the left and bottom", {-300, 700, 700, 600, 0}, screen, frame, {4, 296, 700, 600, 0}},
        {"off the right", {1000, 100, 700, 600, 0}, screen, frame, {576, 100, 700, 600, 0}},
        {"on the second screen",
         {1500, 200, 700, 600, 1},
         rightScreen,
         frame,
         {1500, 200, 700, 600, 1}},
        {"no frame known yet", {0, 0, 1280, 900, 0}, screen, {}, {0, 0, 1280, 900, 0}},
        {"a screen smaller than the smallest window",
         {50, 50, 400, 400, 0},
         {0, 0, 200, 150},
         frame,
         {4, 30, 300, 200, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const WindowPlacement p = KeepFrameOnScreen(c.wanted, c.area, c.frame, 300, 200);
        EXPECT_EQ(p.x, c.placed.x);
        EXPECT_EQ(p.y, c.placed.y);
        EXPECT_EQ(p.width, c.placed.width);
        EXPECT_EQ(p.height, c.placed.height);
        EXPECT_EQ(p.state, c.placed.state);
    }
}

}  // namespace
}  // namespace tav::test
