// Moving the MainView by rows: ScrollBy, the key and scroll-bar handlers,
// taps, and the view's place in the window.
#include <gtest/gtest.h>

#include "app/main_view.h"
#include "fakes/main_view_fixture.h"
#include "platform/messages.h"
#include "state/app_state.h"
#include "view/scrolling.h"

namespace tav::test {
namespace {

// Clears the KeyPageMode field and ORs in the mode shifted into place, leaving every other flag as
// it was.
uint32_t WithKeyPageMode(uint32_t flags, uint32_t mode) {
    return (flags & ~KeyPageMode) | (mode << kKeyPageModeShift);
}
// The same for the TapPageMode field.
uint32_t WithTapPageMode(uint32_t flags, uint32_t mode) {
    return (flags & ~TapPageMode) | (mode << kTapPageModeShift);
}

class ScrollingTest : public MainViewTest {
  protected:
    // A MainView over a lesson of 100 rows whose counters the case sets.
    TextView* MakeView(int32_t topRow, int32_t lastTopRow, int32_t rowCount, int32_t rowsDrawn) {
        AddLesson(1, 100);
        gApp.lesson = 1;
        EXPECT_EQ(CreateMainView(kMainWindow), 0);
        TextView* view = gApp.mainView;
        view->topRow = static_cast<uint16_t>(topRow);
        view->lastTopRow = static_cast<uint16_t>(lastTopRow);
        view->rowCount = static_cast<uint16_t>(rowCount);
        view->rowsDrawn = rowsDrawn;
        surface.calls.clear();
        host.scrolls.clear();
        return view;
    }
    // A repaint is recognised by any FillRect call since MakeView cleared the record.
    bool Painted() const { return !surface.CallsOf(SurfaceOp::FillRect).empty(); }
};

// Worked cases: 70 + 19 = 89 fits within rowCount 100, so it is taken whole though it passes
// lastTopRow 80. At 75, 75 + 30 = 105 passes rowCount 90, so the view lands on 80 instead.
TEST_F(ScrollingTest, ScrollByStopsAtTheEndsAndRepaintsOnlyOnChange) {
    struct Case {
        int32_t top, last, count, rows, expected;
        const char* why;
    } cases[] = {
        {70, 80, 100, 19, 89, "a move within rowCount is taken whole, past lastTopRow"},
        {89, 80, 100, 19, 89, "at or past lastTopRow nothing moves down"},
        {89, 80, 100, 1, 89, "not even by one row"},
        {89, 80, 100, -1, 88, "upward moves still act"},
        {75, 80, 90, 30, 80, "a move past rowCount lands on lastTopRow"},
        {0, 80, 100, -19, 0, "nothing above row 0"},
        {5, 80, 100, -19, 0, "an upward move stops at row 0"},
        {80, 80, 100, 0, 80, "no move"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        TextView* view = MakeView(c.top, c.last, c.count, 12);
        const int32_t result = ScrollBy(view, c.rows);
        EXPECT_EQ(view->topRow, c.expected);
        // A repaint happens exactly when topRow changed.
        EXPECT_EQ(Painted(), c.expected != c.top);
        if (c.expected == c.top) {
            // An unchanged view returns 1; the result of a move is not checked here.
            EXPECT_EQ(result, 1);
        }
        DestroyTextView(gApp.mainView);
        gApp.mainView = nullptr;
    }
    // A null view is refused with -1.
    EXPECT_EQ(ScrollBy(nullptr, 1), -1);
}

TEST_F(ScrollingTest, KeysMoveByTheirTable) {
    struct Case {
        uint32_t key;
        int32_t top, expected;
    } cases[] = {
        {kVkPrior, 50, 39},  // page of rowsDrawn 12 with KeyPageMode 1: 11
        {kVkNext, 50, 61},  {kVkEnd, 50, 80},  {kVkHome, 50, 0},
        {kVkUp, 50, 49},    {kVkDown, 50, 51}, {kVkReturn, 50, 50},
    };
    // With rowsDrawn 12 and KeyPageMode 1 a page is 11 rows: from 50, PageUp gives 39 and PageDown
    // 61. End goes to lastTopRow 80, Home to 0, Up and Down move one row, and Return is handled
    // without moving.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        gApp.appFlags = WithKeyPageMode(kDefaultAppFlags, 1);
        MakeView(c.top, 80, 100, 12);
        // Every key in the table counts as handled and returns 0, moved or not.
        EXPECT_EQ(HandleMainViewKey(kMainWindow, c.key), 0);
        EXPECT_EQ(gApp.mainView->topRow, c.expected);
        // Every key that moved the view brought the scroll bar in step.
        if (c.expected != c.top) {
            ASSERT_FALSE(host.scrolls.empty());
            EXPECT_EQ(host.scrolls.back().position, c.expected);
            // The bar's maximum is lastTopRow, not rowCount.
            EXPECT_EQ(host.scrolls.back().maximum, 80);
        }
        DestroyTextView(gApp.mainView);
        gApp.mainView = nullptr;
    }
    // A key outside the table returns 1.
    EXPECT_EQ(HandleMainViewKey(kMainWindow, 0x41), 1) << "keys outside the table are not handled";
}

// With 12 rows drawn, modes 2 and 4 page by 6; every other mode tried, including 0 and the
// out-of-range 3 and 7, pages by 11.
TEST_F(ScrollingTest, KeyPageModeHalvesThePageForModesTwoAndFour) {
    for (uint32_t mode : {0u, 1u, 2u, 3u, 4u, 7u}) {
        SCOPED_TRACE(mode);
        gApp.appFlags = WithKeyPageMode(kDefaultAppFlags, mode);
        MakeView(0, 80, 100, 12);
        HandleMainViewKey(kMainWindow, kVkNext);
        EXPECT_EQ(gApp.mainView->topRow, (mode == 2 || mode == 4) ? 6 : 11);
        DestroyTextView(gApp.mainView);
        gApp.mainView = nullptr;
    }
}

// Here rowsDrawn is 20, so a page is 19: PageDown takes 70 to 89, past lastTopRow. Once at or past
// 80 neither PageDown nor Down moves, Up still does, and End brings the view back up to 80.
TEST_F(ScrollingTest, TheCaseOfRowCountHundred) {
    // rowCount 100, lastTopRow 80, topRow 70, a page of 19 rows.
    gApp.appFlags = WithKeyPageMode(kDefaultAppFlags, 1);
    TextView* view = MakeView(70, 80, 100, 20);
    HandleMainViewKey(kMainWindow, kVkNext);
    EXPECT_EQ(view->topRow, 89);
    HandleMainViewKey(kMainWindow, kVkNext);
    HandleMainViewKey(kMainWindow, kVkDown);
    EXPECT_EQ(view->topRow, 89);
    HandleMainViewKey(kMainWindow, kVkUp);
    EXPECT_EQ(view->topRow, 88);
    HandleMainViewKey(kMainWindow, kVkEnd);
    EXPECT_EQ(view->topRow, 80);
}

// All three keys leave topRow at 0, and none of them fills a rectangle.
TEST_F(ScrollingTest, AtTheTopUpwardKeysDoNotRepaint) {
    TextView* view = MakeView(0, 80, 100, 12);
    for (uint32_t key : {kVkPrior, kVkUp, kVkHome}) {
        HandleMainViewKey(kMainWindow, key);
    }
    EXPECT_EQ(view->topRow, 0);
    EXPECT_FALSE(Painted());
}

// From 50: line moves by one, page moves by 11 even though KeyPageMode 2 is set, thumb requests go
// to the position carried, Top goes to 0, and EndScroll leaves the view where it is.
TEST_F(ScrollingTest, ScrollBarRequestsMoveByTheirTable) {
    struct Case {
        uint32_t code;
        int32_t position, expected;
    } cases[] = {
        {kSbLineUp, 0, 49},   {kSbLineDown, 0, 51},       {kSbPageUp, 0, 39},
        {kSbPageDown, 0, 61}, {kSbThumbPosition, 40, 40}, {kSbThumbTrack, 40, 40},
        {kSbTop, 0, 0},       {kSbBottom, 0, 51},         {kSbEndScroll, 0, 50},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        // The bar's page ignores KeyPageMode: always one row less than drawn.
        gApp.appFlags = WithKeyPageMode(kDefaultAppFlags, 2);
        MakeView(50, 80, 100, 12);
        host.defaultHandled.clear();
        // MakeWord packs the request code and the thumb position into the single wParam the
        // handler unpacks.
        const uintptr_t wParam = MakeWord(c.code, static_cast<uint32_t>(c.position));
        // The handler returns 1 for every request and also passes each one to the platform's
        // default handling.
        EXPECT_EQ(HandleMainViewScroll(kMainWindow, kWmVScroll, wParam, 0), 1);
        EXPECT_EQ(gApp.mainView->topRow, c.expected);
        EXPECT_EQ(host.defaultHandled.size(), 1u) << "every request reaches the platform too";
        // Scroll information is sent exactly when topRow moved away from 50.
        EXPECT_EQ(host.scrolls.empty(), c.expected == 50);
        DestroyTextView(gApp.mainView);
        gApp.mainView = nullptr;
    }
}

// 0xFFFF in the position half is read as the signed value -1, which is clamped to row 0.
TEST_F(ScrollingTest, ThumbPositionIsSigned) {
    MakeView(50, 80, 100, 12);
    HandleMainViewScroll(kMainWindow, kWmVScroll, MakeWord(kSbThumbTrack, 0xFFFF), 0);
    EXPECT_EQ(gApp.mainView->topRow, 0) << "position -1 is above the top";
}

// With the bar flag off, both the key and the bar request still move the view (50 to 51 to 52);
// only the scroll information is withheld, even when SyncScrollBar is called directly.
TEST_F(ScrollingTest, WithoutFlagScrollBarNoScrollInfoIsSent) {
    gApp.appFlags = kDefaultAppFlags & ~FlagScrollBar;
    MakeView(50, 80, 100, 12);
    HandleMainViewKey(kMainWindow, kVkDown);
    HandleMainViewScroll(kMainWindow, kWmVScroll, MakeWord(kSbLineDown, 0), 0);
    SyncScrollBar(kMainWindow);
    EXPECT_EQ(gApp.mainView->topRow, 52);
    EXPECT_TRUE(host.scrolls.empty());
}

// With TapPageMode 1 and 12 rows drawn, a tap pages by 11 from 50: back gives 39 and forward gives
// 61. A vertical split looks only at y and a horizontal split only at x; x = 120 is the middle of
// the 240-pixel width and counts as forward.
TEST_F(ScrollingTest, TapsPageByHalves) {
    // The view fills the default 240 x 294 client area.
    struct Case {
        bool vertical;
        int32_t x, y, expected;
    } cases[] = {
        {true, 200, 10, 39},   // upper half: back
        {true, 10, 200, 61},   // lower half: forward
        {false, 10, 200, 39},  // left half: back
        {false, 200, 10, 61},  // right half: forward
        {false, 120, 10, 61},  // the middle itself counts as the second half
    };
    for (const Case& c : cases) {
        // FlagTapVertical is cleared first and then set only for vertical cases, so one case's
        // setting never carries into the next.
        gApp.appFlags = WithTapPageMode(kDefaultAppFlags, 1) & ~FlagTapVertical;
        if (c.vertical)
            gApp.appFlags |= FlagTapVertical;
        MakeView(50, 80, 100, 12);
        // TapPage returns 1 for a tap it acted on.
        EXPECT_EQ(TapPage(kMainWindow, gApp.mainView, c.x, c.y), 1);
        EXPECT_EQ(gApp.mainView->topRow, c.expected) << c.x << "," << c.y;
        DestroyTextView(gApp.mainView);
        gApp.mainView = nullptr;
    }
}

// With a gutter of 4 the view starts at x = 4. HitView widens the left and right edges by the
// gutter, so 3 or 4 pixels outside still hit and 5 pixels outside misses. Below the bottom edge
// the tap misses and TapPage returns 0.
TEST_F(ScrollingTest, TapsRespectTheGutterAndTheTapPagingFlag) {
    gApp.surroundingGutter = 4;
    TextView* view = MakeView(50, 80, 100, 12);
    ASSERT_EQ(view->left, 4);
    EXPECT_TRUE(HitView(view, gApp.pageMargin, gApp.surroundingGutter, view->left - 3, 20))
        << "3 pixels left of the view, in the gutter";
    EXPECT_TRUE(
        HitView(view, gApp.pageMargin, gApp.surroundingGutter, view->left + view->width + 4, 20));
    EXPECT_FALSE(HitView(view, gApp.pageMargin, gApp.surroundingGutter, view->left - 5, 20));
    EXPECT_FALSE(
        HitView(view, gApp.pageMargin, gApp.surroundingGutter, 20, view->top + view->height + 1))
        << "the bottom edge is not widened";
    EXPECT_EQ(TapPage(kMainWindow, view, 20, view->top + view->height + 1), 0);

    // With tap paging turned off, even a tap inside the view returns 0 and leaves topRow at 50.
    gApp.appFlags &= ~FlagTapPaging;
    EXPECT_EQ(TapPage(kMainWindow, view, 20, 20), 0);
    EXPECT_EQ(view->topRow, 50);
}

// With no rows drawn, the page would be empty; a tap in the forward half still moves one row, from
// 50 to 51.
TEST_F(ScrollingTest, ATapWithNothingDrawnStillMovesOneRow) {
    gApp.appFlags = WithTapPageMode(kDefaultAppFlags, 1) & ~FlagTapVertical;
    MakeView(50, 80, 100, 0);
    TapPage(kMainWindow, gApp.mainView, 200, 10);
    EXPECT_EQ(gApp.mainView->topRow, 51);
}

// The packed x = 10 falls in the left half, so with horizontal taps the view pages back to 39.
TEST_F(ScrollingTest, TheStylusMessageCarriesXAndYInItsHalves) {
    gApp.appFlags = WithTapPageMode(kDefaultAppFlags, 1) & ~FlagTapVertical;
    MakeView(50, 80, 100, 12);
    HandleMainViewTap(kMainWindow, static_cast<intptr_t>(MakeWord(10, 200)));
    EXPECT_EQ(gApp.mainView->topRow, 39);
}

TEST_F(ScrollingTest, WithoutAViewHandlersDoNothing) {
    AddLesson(1, 10);
    AddLesson(2, 10);
    AddLesson(163, 10);
    gApp.lesson = 1;
    const uint32_t flags = gApp.appFlags;
    for (uint32_t key : {kVkLeft, kVkRight, kVkNext, kVkEnd})
        EXPECT_EQ(HandleMainViewKey(kMainWindow, key), 0);
    EXPECT_EQ(gApp.lesson, 1) << "no lesson steps without a view";
    EXPECT_EQ(gApp.appFlags, flags);
    EXPECT_EQ(HandleMainViewScroll(kMainWindow, kWmVScroll, MakeWord(kSbLineDown, 0), 0), 1);
    HandleMainViewTap(kMainWindow, 0);
    PaintMainView();
    ResizeMainView(kMainWindow, 100, 100);
    EXPECT_TRUE(surface.calls.empty());
    EXPECT_TRUE(host.scrolls.empty());
}

// The gutter of 4 comes off each side of the 240 x 294 client area. The top row comes from
// gApp.lastPosition, and one scroll update reports it.
TEST_F(ScrollingTest, CreateMainViewPlacesTheViewAndRestoresLastPosition) {
    AddLesson(7, 100);
    gApp.lesson = 7;
    gApp.lastPosition = 30;
    gApp.surroundingGutter = 4;
    ASSERT_EQ(CreateMainView(kMainWindow), 0);
    const TextView* view = gApp.mainView;
    EXPECT_EQ(view->left, 4);
    EXPECT_EQ(view->top, 4);
    EXPECT_EQ(view->width, 240 - 8);
    EXPECT_EQ(view->height, 294 - 8);
    EXPECT_EQ(view->topRow, 30);
    EXPECT_EQ(TopLineText(), "L7 r30");
    ASSERT_EQ(host.scrolls.size(), 1u);
    EXPECT_EQ(host.scrolls[0].position, 30);
    EXPECT_EQ(host.dcsOut, 1) << "the view keeps its surface until the window goes";
}

// The window's bar lies outside the client area the window reports, below
// it here: the view takes the whole client area.
TEST_F(ScrollingTest, AMenuBarBelowLeavesTheClientAreaToTheView) {
    AddLesson(1, 10);
    gApp.lesson = 1;
    gApp.menuBarMode = 1;
    ASSERT_EQ(CreateMainView(kMainWindow), 0);
    // The bar takes none of the client area: the view starts at y = 0 and spans all 294 rows of
    // pixels.
    EXPECT_EQ(gApp.mainView->top, 0);
    EXPECT_EQ(gApp.mainView->height, 294);
}

// Lesson 5 was never added. The view is still made, with a null document and one error box, and
// painting it draws no text.
TEST_F(ScrollingTest, AMissingLessonLeavesAnEmptyViewAndSaysSo) {
    gApp.lesson = 5;
    ASSERT_EQ(CreateMainView(kMainWindow), 0);
    ASSERT_NE(gApp.mainView, nullptr);
    EXPECT_EQ(gApp.mainView->document, nullptr);
    ASSERT_EQ(shell.boxes.size(), 1u);
    EXPECT_EQ(shell.boxes[0].text, u"Resource not found");
    EXPECT_EQ(shell.boxes[0].caption, u"Error");
    EXPECT_EQ(shell.boxes[0].flags, 0x30u);
    PaintMainView();
    EXPECT_TRUE(surface.CallsOf(SurfaceOp::DrawText).empty());
}

// Allocation fails from the first request: creation returns 1, no view is kept, and the surface
// taken for it is released again (dcsOut back to 0).
TEST_F(ScrollingTest, ViewCreationFailureHandsTheSurfaceBack) {
    AllocFailAlways();
    EXPECT_EQ(CreateMainView(kMainWindow), 1);
    AllocFailAfter(-1);
    EXPECT_EQ(gApp.mainView, nullptr);
    EXPECT_EQ(host.dcsOut, 0);
}

TEST_F(ScrollingTest, ResizeLaysOutAgainOnlyWhenTheSizeChanges) {
    AddLesson(1, 100);
    gApp.lesson = 1;
    gApp.surroundingGutter = 4;
    ASSERT_EQ(CreateMainView(kMainWindow), 0);
    host.scrolls.clear();
    // Resizing to the size the view was made for lays nothing out again, so no scroll update is
    // sent.
    ResizeMainView(kMainWindow, 240, 294);  // the client size it was made for
    EXPECT_TRUE(host.scrolls.empty());
    // The new size less the 4-pixel gutter on each side gives 400 x 494, and the new layout sends
    // one scroll update.
    ResizeMainView(kMainWindow, 408, 502);
    EXPECT_EQ(gApp.mainView->width, 400);
    EXPECT_EQ(gApp.mainView->height, 494);
    EXPECT_EQ(host.scrolls.size(), 1u);
}

}  // namespace
}  // namespace tav::test
