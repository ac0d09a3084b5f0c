// The reader window offscreen, driven as a user drives it: keys, the
// scroll bar, the menu and tool buttons, and closing the window.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QMenu>
#include <QTest>
#include <QToolBar>
#include <QToolButton>
#include <QWheelEvent>
#include <csignal>
#include <cstring>
#include <string>

#include "app/almanac_setup.h"
#include "app/main_window.h"
#include "app/menu.h"
#include "app/startup.h"
#include "fakes/fake_registry.h"
#include "fakes/fake_shell.h"
#include "platform/messages.h"
#include "platform/platform.h"
#include "qt/reader_window.h"
#include "qt/start_reader.h"
#include "qt/unix_signals.h"
#include "settings/settings.h"
#include "state/app_state.h"
#include "store/display_text.h"
#include "view/text_view.h"

namespace tav::test {
namespace {

// 1 January 2000, the fake shell's date, is 23 Tevet 5760: Psalm 66.
constexpr uint16_t kTodaysLesson = 66;

class ReaderWindowTest : public ::testing::Test {
  protected:
    FakeShell shell;
    FakeRegistry registry;
    std::unique_ptr<qt::ReaderWindow> window;

    void SetUp() override {
        ResetPlatform();
        std::string message;
        ASSERT_EQ(InstallAlmanac(nullptr, EmbeddedAlmanac(), &message), 0) << message;
        gPlatform.shell = &shell;
        gPlatform.registry = &registry;
    }

    void TearDown() override {
        if (window != nullptr) {
            window->DestroyWindow(window->handle());
            window.reset();
        }
        ReleaseAlmanac();
        ReleaseConversionBuffer(&gConversion);
        ResetPlatform();
    }

    // Starts the reader as RunReader does, in a window of the handheld's size.
    void Start(const char16_t* commandLine = u"") { window = StartReaderWindow(commandLine); }

    QImage Shown() { return window->view()->grab().toImage(); }

    uint32_t StoredDword(const char16_t* name) {
        const FakeRegistry::Value* v = registry.Get(kSettingsKey, name);
        if (v == nullptr || v->bytes.size() != 4)
            return 0xDEADBEEF;
        uint32_t value = 0;
        std::memcpy(&value, v->bytes.data(), 4);
        return value;
    }
};

TEST_F(ReaderWindowTest, ShowsTodaysLessonAndPagesWithKeys) {
    Start();
    ASSERT_NE(gApp.mainView, nullptr);
    EXPECT_EQ(gApp.lesson, kTodaysLesson);
    EXPECT_EQ(window->windowTitle(), "Tavrelon");
    const QImage first = Shown();

    QTest::keyClick(window->view(), Qt::Key_PageDown);
    EXPECT_GT(gApp.mainView->topRow, 0);
    const QImage paged = Shown();
    EXPECT_NE(paged, first) << "Page Down changed what is shown";
    EXPECT_EQ(window->scrollBar()->value(), gApp.mainView->topRow);

    QTest::keyClick(window->view(), Qt::Key_Right);
    EXPECT_EQ(gApp.lesson, kTodaysLesson + 1);
    EXPECT_EQ(gApp.mainView->topRow, 0);
    EXPECT_NE(Shown(), paged);

    QTest::keyClick(window->view(), Qt::Key_Home);
    QTest::keyClick(window->view(), Qt::Key_Left);
    EXPECT_EQ(gApp.lesson, kTodaysLesson);
}

TEST_F(ReaderWindowTest, TheScrollBarMovesTheView) {
    Start();
    QScrollBar* bar = window->scrollBar();
    ASSERT_TRUE(bar->isVisible()) << "FlagScrollBar is set by default";
    ASSERT_GT(bar->maximum(), 0);
    bar->triggerAction(QAbstractSlider::SliderSingleStepAdd);
    EXPECT_EQ(gApp.mainView->topRow, 1);
    EXPECT_EQ(bar->value(), 1);
    const int drawn = gApp.mainView->rowsDrawn;
    bar->triggerAction(QAbstractSlider::SliderPageStepAdd);
    EXPECT_EQ(gApp.mainView->topRow, 1 + drawn - 1) << "a page is one row less than drawn";
    EXPECT_EQ(bar->value(), gApp.mainView->topRow);
    bar->triggerAction(QAbstractSlider::SliderToMinimum);
    EXPECT_EQ(gApp.mainView->topRow, 0);
    EXPECT_EQ(bar->value(), 0);
    // Bottom moves one row, as the request table has it.
    bar->triggerAction(QAbstractSlider::SliderToMaximum);
    EXPECT_EQ(gApp.mainView->topRow, 1);

    // Dragging the thumb follows it; letting go leaves the view there.
    bar->setSliderDown(true);
    bar->setSliderPosition(5);
    EXPECT_EQ(gApp.mainView->topRow, 5);
    bar->setSliderPosition(9);
    EXPECT_EQ(gApp.mainView->topRow, 9);
    bar->setSliderDown(false);
    EXPECT_EQ(gApp.mainView->topRow, 9);
    EXPECT_EQ(bar->value(), 9);
}

// A wheel notch is 120 units and moves three rows; smooth wheels send
// parts of a notch that add up.
TEST_F(ReaderWindowTest, WheelNotchesMoveThreeRows) {
    Start();
    QWidget* view = window->view();
    const auto wheel = [view](int delta) {
        const QPointF at(20, 20);
        QWheelEvent event(at, view->mapToGlobal(at), QPoint(), QPoint(0, delta), Qt::NoButton,
                          Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(view, &event);
    };
    wheel(-120);  // one notch towards the reader: down
    EXPECT_EQ(gApp.mainView->topRow, 3);
    wheel(-40);
    wheel(-40);
    EXPECT_EQ(gApp.mainView->topRow, 3) << "two thirds of a notch move nothing yet";
    wheel(-40);
    EXPECT_EQ(gApp.mainView->topRow, 6);
    wheel(-300);  // two notches and a half
    EXPECT_EQ(gApp.mainView->topRow, 12);
    wheel(60);  // back up: the half notch left over counts against it
    EXPECT_EQ(gApp.mainView->topRow, 12);
    wheel(240);
    EXPECT_EQ(gApp.mainView->topRow, 6);
    EXPECT_EQ(window->scrollBar()->value(), 6);
}

// A left click is a tap at its point in the view; other buttons are the
// platform's. Taps page by the halves of the view.
TEST_F(ReaderWindowTest, ClicksAreTapsAtTheirPoint) {
    Start();
    QWidget* view = window->view();
    const int w = view->width();
    const int h = view->height();
    const auto top = [] { return static_cast<int>(gApp.mainView->topRow); };
    QTest::mouseClick(view, Qt::LeftButton, {}, QPoint(5, h - 5));
    const int first = top();
    ASSERT_GT(first, 0) << "the lower half pages down (FlagTapVertical)";
    QTest::mouseClick(view, Qt::LeftButton, {}, QPoint(w - 5, h - 5));
    const int second = top();
    EXPECT_GT(second, first);
    QTest::mouseClick(view, Qt::LeftButton, {}, QPoint(w - 5, 5));
    const int back = top();
    EXPECT_LT(back, second) << "the upper half pages up";
    QTest::mouseClick(view, Qt::RightButton, {}, QPoint(5, h - 5));
    QTest::mouseClick(view, Qt::MiddleButton, {}, QPoint(5, h - 5));
    EXPECT_EQ(top(), back) << "only the left button taps";

    // By the left and right halves: a point left of the view counts as its
    // left edge (not as x = 65533 of the 16-bit word, the far right).
    gApp.appFlags &= ~FlagTapVertical;
    QTest::mouseClick(view, Qt::LeftButton, {}, QPoint(w - 5, h - 5));
    const int right = top();
    EXPECT_GT(right, back);
    QTest::mouseClick(view, Qt::LeftButton, {}, QPoint(-3, h - 5));
    EXPECT_LT(top(), right);
}

TEST_F(ReaderWindowTest, TheBarCarriesTheGoMenuAndTheSevenButtons) {
    Start();
    auto* bar = window->findChild<QToolBar*>();
    ASSERT_NE(bar, nullptr);
    QToolButton* go = nullptr;
    for (auto* button : bar->findChildren<QToolButton*>())
        if (button->text() == "Go")
            go = button;
    ASSERT_NE(go, nullptr);
    ASSERT_NE(go->menu(), nullptr);
    const QList<QAction*> items = go->menu()->actions();
    ASSERT_EQ(items.size(), kGoMenuCount);
    for (int i = 0; i < kGoMenuCount; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(items[i]->isSeparator(), kGoMenu[i].id == 0);
        if (kGoMenu[i].id == 0)
            continue;
        QString text = QString::fromUtf16(kGoMenu[i].text);
        const qsizetype tab = text.indexOf(QChar(kMenuShortcutSeparator));
        if (tab >= 0) {
            EXPECT_EQ(items[i]->shortcut(), QKeySequence(text.mid(tab + 1)));
            text = text.left(tab);
        }
        EXPECT_EQ(items[i]->text(), text);
        EXPECT_EQ(items[i]->isEnabled(), IsCommandAvailable(kGoMenu[i].id));
    }
    QStringList tooltips;
    for (QAction* a : bar->actions())
        if (!a->icon().isNull())
            tooltips << a->toolTip();
    EXPECT_EQ(tooltips, QStringList({"Previous Day", "Today", "Next Day", "Choose Font", "Search",
                                     "Search Again", "Choose Article"}));
}

TEST_F(ReaderWindowTest, ToolButtonsAndShortcutsRunTheirCommands) {
    Start();
    auto* bar = window->findChild<QToolBar*>();
    QAction* next = nullptr;
    for (QAction* a : bar->actions())
        if (a->toolTip() == "Next Day")
            next = a;
    ASSERT_NE(next, nullptr);
    next->trigger();
    EXPECT_EQ(gApp.lesson, kTodaysLesson + 1);
    EXPECT_NE(gApp.appFlags & FlagManualLesson, 0u);
    // Ctrl+Home is Today; plain Home stays with the view.
    QTest::keyClick(window->view(), Qt::Key_Home, Qt::ControlModifier);
    EXPECT_EQ(gApp.lesson, kTodaysLesson);
    EXPECT_EQ(gApp.appFlags & FlagManualLesson, 0u);
}

TEST_F(ReaderWindowTest, ReverseIsAMarkTheProgramKeeps) {
    Start();
    QAction* reverse = window->action(kCmdReverse);
    ASSERT_NE(reverse, nullptr);
    EXPECT_FALSE(reverse->isChecked());
    const QImage before = Shown();
    reverse->trigger();
    EXPECT_TRUE(reverse->isChecked());
    EXPECT_NE(gApp.appFlags & FlagReverse, 0u);
    EXPECT_NE(Shown(), before) << "Hebrew is drawn the other way round";
    reverse->trigger();
    EXPECT_FALSE(reverse->isChecked());
    EXPECT_EQ(gApp.appFlags & FlagReverse, 0u);
}

TEST_F(ReaderWindowTest, ASecondLaunchIsAnsweredFromTheActiveWindow) {
    gApp.appFlags = kDefaultAppFlags;
    Start();
    QTest::keyClick(window->view(), Qt::Key_Right);  // a lesson chosen by hand
    ASSERT_EQ(gApp.lesson, kTodaysLesson + 1);

    // One of its dialogs in front: nothing changes.
    QDialog dialog(window.get());
    dialog.show();
    QApplication::setActiveWindow(&dialog);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&dialog));
    EXPECT_EQ(window->AnswerLaunch(), "busy");
    EXPECT_EQ(gApp.lesson, kTodaysLesson + 1);
    dialog.hide();

    // Its main window in front: the Today command.
    QApplication::setActiveWindow(window.get());
    ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    EXPECT_EQ(window->AnswerLaunch(), "today");
    EXPECT_EQ(gApp.lesson, kTodaysLesson);
    EXPECT_EQ(gApp.appFlags & FlagManualLesson, 0u);

    // Another program in front (none of the reader's windows active):
    // raised, lesson unchanged.
    QTest::keyClick(window->view(), Qt::Key_Right);
    QApplication::setActiveWindow(nullptr);
    ASSERT_EQ(QApplication::activeWindow(), nullptr);
    EXPECT_EQ(window->AnswerLaunch(), "raised");
    EXPECT_EQ(gApp.lesson, kTodaysLesson + 1);
}

TEST_F(ReaderWindowTest, ClosingTheWindowSavesTheSettingsOnce) {
    Start();
    QTest::keyClick(window->view(), Qt::Key_Down);
    QTest::keyClick(window->view(), Qt::Key_Down);
    const int flushesBefore = registry.flushes;
    window->close();
    EXPECT_TRUE(window->destroyed());
    EXPECT_EQ(gApp.mainView, nullptr);
    EXPECT_EQ(StoredDword(u"Lesson"), kTodaysLesson);
    EXPECT_EQ(StoredDword(u"LastPosition"), 2u);
    EXPECT_EQ(StoredDword(u"Flags"), kDefaultAppFlags);
    EXPECT_EQ(StoredDword(u"FontAsciiBase"), 1488u);
    EXPECT_EQ(registry.flushes, flushesBefore + 1);
    window->Send(kWmQuitReader, 0, 0);  // a late request finds the window gone
    window->DestroyWindow(window->handle());
    EXPECT_EQ(registry.flushes, flushesBefore + 1);
}

TEST_F(ReaderWindowTest, TerminationSignalsTakeTheOrderlyWayOut) {
    for (int sig : {SIGTERM, SIGINT}) {
        SCOPED_TRACE(sig);
        registry.values.clear();
        Start();
        int heard = 0;
        qt::UnixSignalWatcher watcher([&](int s) {
            heard = s;
            window->Send(kWmQuitReader, 0, 0);
        });
        ASSERT_TRUE(watcher.ok());
        std::raise(sig);
        for (int i = 0; i < 100 && heard == 0; ++i)
            QApplication::processEvents(QEventLoop::AllEvents, 10);
        EXPECT_EQ(heard, sig);
        EXPECT_TRUE(window->destroyed());
        EXPECT_EQ(StoredDword(u"Lesson"), kTodaysLesson);
        window.reset();
    }
}

}  // namespace
}  // namespace tav::test
