// Reading day after day in the reader window, offscreen: each lesson's
// place kept, back and forward, today's lesson at every start, the
// measure of a wide window and zoom that returns to the chosen size.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QMouseEvent>
#include <QTest>
#include <algorithm>

#include "app/main_view.h"
#include "platform/messages.h"
#include "qt/reader_fixture.h"
#include "state/app_state.h"
#include "view/text_view.h"

namespace tav::test {
namespace {

class ReadingWindowTest : public ReaderWindowTest {
  protected:
    // Closes and destroys the window before Start builds a new one. Whatever the window stores on
    // closing is therefore what the next run reads. The tests use this to check what survives
    // between runs.
    void Restart() {
        window->close();
        window.reset();
        Start();
    }
    // Each click goes to the view widget, so the keys go through the view's own key handling, as
    // typing would.
    void Keys(Qt::Key key, int times, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        for (int i = 0; i < times; ++i)
            QTest::keyClick(window->view(), key, modifiers);
    }
    // The reading place is the main view's first visible offset. Tests compare it across lesson
    // changes and restarts.
    static int32_t Place() { return FirstVisibleOffset(gApp.mainView); }
    // Sends only a press, with no release. The back test expects the lesson to change after this
    // press alone.
    void MouseButton(Qt::MouseButton button) {
        const QPointF at(30, 30);
        QMouseEvent press(QEvent::MouseButtonPress, at, window->view()->mapToGlobal(at), button,
                          button, Qt::NoModifier);
        QApplication::sendEvent(window->view(), &press);
    }
};

// Fifteen rows down leaves today's lesson past its top. The next lesson starts at row 0. Left and
// Right then bring back each lesson's own place, and a restart keeps the last lesson and both
// places.
TEST_F(ReadingWindowTest, ALessonOpensWhereItWasLeftAlsoAfterARestart) {
    Start();
    ASSERT_EQ(gApp.lesson, kTodaysLesson);
    Keys(Qt::Key_Down, 15);
    const int32_t today = Place();
    ASSERT_GT(today, 0);
    // Right with no modifier opens the next lesson by number and records a step in the history.
    Keys(Qt::Key_Right, 1);
    ASSERT_EQ(gApp.lesson, kTodaysLesson + 1);
    EXPECT_EQ(gApp.mainView->topRow, 0) << "a lesson not read yet opens at its top";
    Keys(Qt::Key_Down, 6);
    const int32_t next = Place();
    Keys(Qt::Key_Left, 1);
    EXPECT_EQ(Place(), today);
    Keys(Qt::Key_Right, 1);
    EXPECT_EQ(Place(), next);

    Restart();
    EXPECT_EQ(gApp.lesson, kTodaysLesson + 1);
    EXPECT_EQ(Place(), next);
    Keys(Qt::Key_Left, 1);
    EXPECT_EQ(Place(), today) << "the places are kept across runs";
}

// Builds a history of three lessons, each at its own place. It then walks it with Alt+arrows, the
// mouse's back and forward buttons and the actions, checking where each step lands and when each
// action is enabled.
TEST_F(ReadingWindowTest, BackAndForwardOverThreeLessons) {
    Start();
    Keys(Qt::Key_Down, 5);
    const int32_t first = Place();
    QAction* back = window->action(kCmdBack);
    QAction* forward = window->action(kCmdForward);
    ASSERT_NE(back, nullptr);
    ASSERT_NE(forward, nullptr);
    // Nothing has been visited before the first lesson, so there is nothing to go back to.
    EXPECT_FALSE(back->isEnabled());
    Keys(Qt::Key_Right, 1);
    Keys(Qt::Key_Down, 3);
    const int32_t second = Place();
    Keys(Qt::Key_Right, 1);
    Keys(Qt::Key_Down, 2);
    const int32_t third = Place();
    EXPECT_TRUE(back->isEnabled());
    EXPECT_FALSE(forward->isEnabled());

    // Each way of going back and forward: the keys, the mouse's buttons and
    // the Go menu's items.
    Keys(Qt::Key_Left, 1, Qt::AltModifier);
    EXPECT_EQ(gApp.lesson, kTodaysLesson + 1);
    EXPECT_EQ(Place(), second);
    // From the second lesson this returns to the first, the start of the history, so back turns
    // off and forward turns on.
    MouseButton(Qt::BackButton);
    EXPECT_EQ(gApp.lesson, kTodaysLesson);
    EXPECT_EQ(Place(), first);
    EXPECT_FALSE(back->isEnabled());
    EXPECT_TRUE(forward->isEnabled());
    forward->trigger();
    EXPECT_EQ(gApp.lesson, kTodaysLesson + 1);
    EXPECT_EQ(Place(), second);
    MouseButton(Qt::ForwardButton);
    EXPECT_EQ(gApp.lesson, kTodaysLesson + 2);
    EXPECT_EQ(Place(), third);
    EXPECT_FALSE(forward->isEnabled());
    // Going back and then forward again must land on the third lesson at the same place it was
    // left.
    back->trigger();
    Keys(Qt::Key_Right, 1, Qt::AltModifier);
    EXPECT_EQ(gApp.lesson, kTodaysLesson + 2);
    EXPECT_EQ(Place(), third);
}

// The choice is off at first, so a lesson opened by hand is reopened. Once the action is checked,
// every start opens today's lesson and the check itself is kept.
TEST_F(ReadingWindowTest, TodaysLessonAtEveryStartIsAGoMenuChoice) {
    Start();
    QAction* toggle = window->action(kCmdTodayAtStart);
    ASSERT_NE(toggle, nullptr);
    EXPECT_TRUE(window->goMenu()->actions().contains(toggle));
    EXPECT_FALSE(toggle->isChecked()) << "off by default";
    Keys(Qt::Key_Right, 3);  // a lesson chosen by hand
    Restart();
    EXPECT_EQ(gApp.lesson, kTodaysLesson + 3) << "a lesson chosen by hand is reopened";
    window->action(kCmdTodayAtStart)->trigger();
    EXPECT_TRUE(window->action(kCmdTodayAtStart)->isChecked());
    Restart();
    EXPECT_EQ(gApp.lesson, kTodaysLesson);
    EXPECT_TRUE(window->action(kCmdTodayAtStart)->isChecked());
    // Closing writes the settings, so the stored "TodayAtStart" value can be read back as 1.
    window->close();
    EXPECT_EQ(StoredDword(u"TodayAtStart"), 1u);
}

// The longest line laid out in the MainView, in pixels.
int32_t LongestLine() {
    // Scans only the first lineCount entries of lines, giving 0 when nothing is laid out.
    int32_t longest = 0;
    for (uint16_t i = 0; i < gApp.mainView->lineCount; ++i)
        longest = std::max<int32_t>(longest, gApp.mainView->lines[i].width);
    return longest;
}

// In a wide window the view is as wide as the measure and centred. In a narrow one it spans the
// client width minus two page margins. With "LineLength" 0 the wide window also gets the full
// width.
TEST_F(ReadingWindowTest, AWideWindowKeepsAReadableMeasureANarrowOneItsWidth) {
    Start();
    const int32_t measure = MeasureWidth(gApp.mainView);
    ASSERT_GT(measure, 0);
    const int32_t margin = gApp.pageMargin;

    window->resize(1800, 700);
    QApplication::processEvents();
    const int32_t client = window->view()->width();
    // The extra 200 pixels keep the centring check from passing just because the window is barely
    // wider than the measure.
    ASSERT_GT(client, measure + 2 * margin + 200) << "wide enough for the test";
    EXPECT_EQ(gApp.mainView->width, measure);
    EXPECT_LE(LongestLine(), measure);
    EXPECT_GT(LongestLine(), measure * 3 / 4) << "the lines fill the column";
    // The right gap is the client width minus the view's right edge. Centring allows a one-pixel
    // difference for an odd leftover.
    const int32_t right = client - (gApp.mainView->left + gApp.mainView->width);
    EXPECT_LE(std::abs(gApp.mainView->left - right), 1) << "centred";

    window->resize(300, 400);
    QApplication::processEvents();
    EXPECT_EQ(gApp.mainView->left, margin);
    EXPECT_EQ(gApp.mainView->width, window->view()->width() - 2 * margin) << "unchanged";
    EXPECT_LE(LongestLine(), gApp.mainView->width);
    window->close();
    window.reset();

    // "LineLength" 0 turns the limit off.
    registry.Put(kSettingsKey, u"LineLength", kRegDword, {0, 0, 0, 0});
    // Starts again with the limit off, after the previous window was closed and destroyed so that
    // it does not write over the setting.
    Start();
    window->resize(1800, 700);
    QApplication::processEvents();
    EXPECT_EQ(gApp.mainView->width, window->view()->width() - 2 * gApp.pageMargin);
}

// Ctrl+Plus and Ctrl+Minus change the font height. Ctrl+0 returns it to the stored "FontSize" of
// 20 in both the app's and the main view's font.
TEST_F(ReadingWindowTest, NormalTextSizeReturnsToTheChosenSizeWhichStaysStored) {
    registry.Put(kSettingsKey, u"FontSize", kRegDword, {20, 0, 0, 0});
    Start();
    EXPECT_EQ(gApp.font.height, 20);
    Keys(Qt::Key_Plus, 2, Qt::ControlModifier);
    EXPECT_GT(gApp.font.height, 20);
    Keys(Qt::Key_0, 1, Qt::ControlModifier);
    EXPECT_EQ(gApp.font.height, 20);
    EXPECT_EQ(gApp.mainView->font.height, 20);
    Keys(Qt::Key_Minus, 1, Qt::ControlModifier);
    const int32_t zoomed = gApp.font.height;
    EXPECT_LT(zoomed, 20);
    // Closing stores the zoomed height under "ZoomedFontSize" and leaves "FontSize" as it was.
    window->close();
    EXPECT_EQ(StoredDword(u"FontSize"), 20u) << "zoom never overwrites the chosen size";
    EXPECT_EQ(StoredDword(u"ZoomedFontSize"), static_cast<uint32_t>(zoomed));
}

}  // namespace
}  // namespace tav::test
