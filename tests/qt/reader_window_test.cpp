// The reader window offscreen, driven as a user drives it: keys, the
// scroll bar, the menu and tool buttons, and closing the window.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QDialog>
#include <QMenu>
#include <QMimeData>
#include <QScreen>
#include <QStyleFactory>
#include <QTest>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QWheelEvent>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "app/almanac_setup.h"
#include "app/commands.h"
#include "app/desktop.h"
#include "app/lesson_history.h"
#include "app/main_view.h"
#include "app/main_window.h"
#include "app/open_lesson.h"
#include "app/startup.h"
#include "clipboard/copy_lesson.h"
#include "fakes/fake_dialog_host.h"
#include "fakes/fake_registry.h"
#include "fakes/fake_shell.h"
#include "platform/file_io.h"
#include "platform/file_registry.h"
#include "platform/messages.h"
#include "platform/platform.h"
#include "qt/reader_fixture.h"
#include "qt/reader_style.h"
#include "qt/reader_window.h"
#include "qt/start_reader.h"
#include "qt/unix_signals.h"
#include "settings/settings.h"
#include "state/app_state.h"
#include "store/display_text.h"
#include "view/text_view.h"

namespace tav::test {
namespace {

// Each test builds the window through the fixture's Start() and then acts on it through Qt test
// events, QAction triggers or the window's own methods. The results are read from the global gApp
// state (lesson, flags, font, mainView's topRow), from the window's widgets, from rendered frames
// captured by Shown(), and from the fixture's fake shell, registry and dialog host. gApp and
// gPlatform are globals shared across tests, so tests that swap a gPlatform member set it back. A
// destroyed window must be reset and started again before further use. FirstShownLine and
// ShownFirst turn topRow into document offsets for the tests that check a zoom or resize keeps the
// reading place.
TEST_F(ReaderWindowTest, ShowsTodaysLessonAndPagesWithKeys) {
    Start();
    ASSERT_NE(gApp.mainView, nullptr);
    EXPECT_EQ(gApp.lesson, kTodaysLesson);
    EXPECT_EQ(window->windowTitle(), QString::fromUtf8("Psalm 66 \u2013 Tavrelon"));
    // Shown() captures the view as an image, so frames taken before and after an action can be
    // compared pixel by pixel.
    const QImage first = Shown();

    // Keys go to the view widget. The scroll bar's value must match topRow afterwards, which shows
    // the view pushes its position back to the bar.
    QTest::keyClick(window->view(), Qt::Key_PageDown);
    EXPECT_GT(gApp.mainView->topRow, 0);
    const QImage paged = Shown();
    EXPECT_NE(paged, first) << "Page Down changed what is shown";
    EXPECT_EQ(window->scrollBar()->value(), gApp.mainView->topRow);

    // Stepping to another lesson resets topRow to 0, so the new lesson opens at its top, and the
    // frame differs from the paged one.
    QTest::keyClick(window->view(), Qt::Key_Right);
    EXPECT_EQ(gApp.lesson, kTodaysLesson + 1);
    EXPECT_EQ(gApp.mainView->topRow, 0);
    EXPECT_NE(Shown(), paged);

    // Plain Home stays with the view and does not change the lesson, so only Left steps back to
    // today's lesson.
    QTest::keyClick(window->view(), Qt::Key_Home);
    QTest::keyClick(window->view(), Qt::Key_Left);
    EXPECT_EQ(gApp.lesson, kTodaysLesson);
}

TEST_F(ReaderWindowTest, TheScrollBarMovesTheView) {
    Start();
    QScrollBar* bar = window->scrollBar();
    ASSERT_TRUE(bar->isVisible()) << "FlagScrollBar is set by default";
    ASSERT_GT(bar->maximum(), 0);
    // triggerAction goes through the same path as a click on the bar's arrows or trough, so the
    // view must follow the bar's signals.
    bar->triggerAction(QAbstractSlider::SliderSingleStepAdd);
    EXPECT_EQ(gApp.mainView->topRow, 1);
    EXPECT_EQ(bar->value(), 1);
    // rowsDrawn is read after the first step because the page step is derived from it. With 20
    // rows drawn, a page add from row 1 lands on row 20, keeping one row from the previous page in
    // view.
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
    // The event carries only a vertical angle delta (no pixel delta, no phase, not inverted).
    // sendEvent delivers it synchronously, so the checks right after each call see its effect.
    const auto wheel = [view](int delta) {
        const QPointF at(20, 20);
        QWheelEvent event(at, view->mapToGlobal(at), QPoint(), QPoint(0, delta), Qt::NoButton,
                          Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(view, &event);
    };
    wheel(-120);  // one notch towards the reader: down
    EXPECT_EQ(gApp.mainView->topRow, 3);
    // -40 and -40 make -80, less than the 120 of a notch, so topRow stays at 3. The third -40
    // completes -120 and moves three more rows, to 6.
    wheel(-40);
    wheel(-40);
    EXPECT_EQ(gApp.mainView->topRow, 3) << "two thirds of a notch move nothing yet";
    wheel(-40);
    EXPECT_EQ(gApp.mainView->topRow, 6);
    // -300 is two whole notches (six rows, 6 to 12) with -60 held over.
    wheel(-300);  // two notches and a half
    EXPECT_EQ(gApp.mainView->topRow, 12);
    wheel(60);  // back up: the half notch left over counts against it
    EXPECT_EQ(gApp.mainView->topRow, 12);
    // 240 is two notches up, six rows, taking topRow from 12 back to 6. The scroll bar follows.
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
    // Reads topRow fresh on every call, widened to int so it compares with the ints below.
    const auto top = [] { return static_cast<int>(gApp.mainView->topRow); };
    // A point near the bottom-left corner. With the vertical split it lies in the lower half
    // whatever its x.
    QTest::mouseClick(view, Qt::LeftButton, {}, QPoint(5, h - 5));
    const int first = top();
    ASSERT_GT(first, 0) << "the lower half pages down (FlagTapVertical)";
    // Another lower-half tap further right must page down again.
    QTest::mouseClick(view, Qt::LeftButton, {}, QPoint(w - 5, h - 5));
    const int second = top();
    EXPECT_GT(second, first);
    QTest::mouseClick(view, Qt::LeftButton, {}, QPoint(w - 5, 5));
    const int back = top();
    EXPECT_LT(back, second) << "the upper half pages up";
    // Right and middle clicks at a point where a left click pages down must leave topRow
    // unchanged.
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
    // findChild returns the first toolbar found. The checks below assume the window has just this
    // one.
    auto* bar = window->findChild<QToolBar*>();
    ASSERT_NE(bar, nullptr);
    QToolButton* go = nullptr;
    // The Go button is found by its text. The menu it carries must be the same object the window
    // hands out as goMenu().
    for (auto* button : bar->findChildren<QToolButton*>())
        if (button->text() == "Go")
            go = button;
    ASSERT_NE(go, nullptr);
    ASSERT_NE(go->menu(), nullptr);
    EXPECT_EQ(go->menu(), window->goMenu());

    // One expected menu entry. enabled defaults to true, so only the Back and Forward rows spell
    // it out.
    struct Item {
        const char* text;  // nullptr: a separator
        QList<QKeySequence> keys;
        bool checkable;
        bool enabled = true;  // at the start
    };
    const auto key = [](QKeyCombination k) { return QKeySequence(k); };
    // The table lists the menu in its exact order, separators included. An entry shifted by one
    // fails every later row.
    const Item expected[] = {
        {"&About", {}, false},
        {"Check For &Updates", {}, false},
        {nullptr, {}, false},
        {"F&ont", {key(Qt::CTRL | Qt::Key_F)}, false},
        {"&Larger Text", {key(Qt::CTRL | Qt::Key_Plus), key(Qt::CTRL | Qt::Key_Equal)}, false},
        {"S&maller Text", {key(Qt::CTRL | Qt::Key_Minus)}, false},
        {"Normal Text &Size", {key(Qt::CTRL | Qt::Key_0)}, false},
        {"Re&verse", {}, true},
        {"Nig&ht Reading", {key(Qt::CTRL | Qt::Key_N)}, true},
        {nullptr, {}, false},
        {"&Today", {key(Qt::CTRL | Qt::Key_Home)}, false},
        {"Today's Lesson at Every Sta&rt", {}, true},
        {nullptr, {}, false},
        {"&Index", {key(Qt::CTRL | Qt::Key_D)}, false},
        {"&Bookmark", {}, true},
        {"&Previous Article", {}, false},
        {"&Next Article", {}, false},
        {"Bac&k", {key(Qt::ALT | Qt::Key_Left)}, false, false},
        {"For&ward", {key(Qt::ALT | Qt::Key_Right)}, false, false},
        {nullptr, {}, false},
        {"&Search", {key(Qt::ALT | Qt::Key_F3)}, false},
        {"Search A&gain", {key(Qt::Key_F3)}, false},
        {"S&earch Back", {key(Qt::SHIFT | Qt::Key_F3)}, false},
        {"&Find All", {key(Qt::CTRL | Qt::SHIFT | Qt::Key_F)}, false},
        {nullptr, {}, false},
        {"&Copy", {key(Qt::CTRL | Qt::Key_C)}, false},
        {"&Append to ClipBoard", {key(Qt::CTRL | Qt::Key_E)}, false},
        {nullptr, {}, false},
        {"E&xit", {key(Qt::CTRL | Qt::Key_Q)}, false},
    };
    const QList<QAction*> items = go->menu()->actions();
    // The sizes are asserted equal first, so the indexed loop below cannot read past the menu's
    // actions.
    ASSERT_EQ(items.size(), static_cast<qsizetype>(std::size(expected)));
    for (size_t i = 0; i < std::size(expected); ++i) {
        const Item& want = expected[i];
        QAction* item = items[static_cast<qsizetype>(i)];
        // SCOPED_TRACE names the entry, or "separator", in any failure inside this iteration.
        SCOPED_TRACE(want.text != nullptr ? want.text : "separator");
        EXPECT_EQ(item->isSeparator(), want.text == nullptr);
        if (want.text == nullptr)
            continue;
        EXPECT_EQ(item->text(), QString::fromUtf8(want.text));
        EXPECT_EQ(item->shortcuts(), want.keys);
        EXPECT_EQ(item->isCheckable(), want.checkable);
        EXPECT_EQ(item->isEnabled(), want.enabled) << "nothing to go back or forward to yet";
        // Items with shortcuts must also be actions of the window itself, or their keys would work
        // only while the menu is open. Items without keys must not be added there.
        EXPECT_EQ(window->actions().contains(item), !want.keys.isEmpty())
            << "the keys work with the menu shut";
    }
    QStringList tooltips;
    // Only actions with an icon count as the bar's buttons. Each of them must be enabled from the
    // start.
    for (QAction* a : bar->actions()) {
        if (!a->icon().isNull()) {
            tooltips << a->toolTip().section('\n', 0, 0);  // Today says more below
            EXPECT_TRUE(a->isEnabled());
        }
    }
    // The list is compared in bar order, so the buttons' order on the bar is checked as well.
    EXPECT_EQ(tooltips, QStringList({"Previous Day", "Today", "Next Day", "Choose Font", "Search",
                                     "Search Again", "Choose Article"}));
}

// The bar's pictures, read without Qt's image reader: each button shows its
// piece of the strip at both scales, the button for the buttons that do not
// fit shows Qt's own arrows, and after the first frame the window has its
// seven icons.
TEST_F(ReaderWindowTest, TheBarAndTheWindowShowTheirPictures) {
    Start();
    // The application style must be the reader's own style, which supplies the bar's pictures
    // checked below.
    EXPECT_NE(dynamic_cast<qt::ReaderStyle*>(QApplication::style()), nullptr);
    auto* bar = window->findChild<QToolBar*>();
    ASSERT_NE(bar, nullptr);
    // Converts to one pixel format, so QImage equality compares pixels rather than failing on
    // different formats.
    const auto image = [](const QPixmap& p) {
        return p.toImage().convertToFormat(QImage::Format_ARGB32_Premultiplied);
    };

    // qt_toolbar_ext_button is the object name Qt gives the toolbar's overflow button.
    auto* more = bar->findChild<QToolButton*>(QStringLiteral("qt_toolbar_ext_button"));
    ASSERT_NE(more, nullptr);
    EXPECT_EQ(more->accessibleName(), "More Buttons");
    // QStyleFactory::create hands ownership to the caller, so the unique_ptr deletes the Fusion
    // style when the test ends. Its arrow icon is the reference.
    const std::unique_ptr<QStyle> fusion(QStyleFactory::create(QStringLiteral("Fusion")));
    const QIcon arrows = fusion->standardIcon(QStyle::SP_ToolBarHorizontalExtensionButton);
    // Comparing the size lists first makes the loop below cover exactly the sizes the reference
    // provides.
    ASSERT_EQ(more->icon().availableSizes(), arrows.availableSizes());
    for (const QSize& size : arrows.availableSizes())
        EXPECT_EQ(image(more->icon().pixmap(size)), image(arrows.pixmap(size))) << size.width();

    // Qt's reader of the strips is the reference.
    const QPixmap strip(QStringLiteral(":/art/toolbar.png"));
    const QPixmap strip2x(QStringLiteral(":/art/toolbar@2x.png"));
    // place counts the icon buttons in bar order, so the n-th button is matched with
    // ToolButtonAt(n).
    int place = 0;
    for (QAction* a : bar->actions()) {
        if (a->icon().isNull())
            continue;
        SCOPED_TRACE(a->toolTip().toStdString());
        const CommandRow* row = ToolButtonAt(place++);
        ASSERT_NE(row, nullptr);
        // The strip is a row of square pictures kToolImageSize wide. If that size were 16,
        // toolImage 3 would start at x = 48, and in the 2x strip at x = 96 with a 32-pixel square.
        const int x = row->toolImage * kToolImageSize;
        EXPECT_EQ(image(a->icon().pixmap(QSize(kToolImageSize, kToolImageSize), 1.0)),
                  image(strip.copy(x, 0, kToolImageSize, kToolImageSize)));
        EXPECT_EQ(image(a->icon().pixmap(QSize(kToolImageSize, kToolImageSize), 2.0)),
                  image(strip2x.copy(x * 2, 0, kToolImageSize * 2, kToolImageSize * 2)));
    }
    EXPECT_EQ(place, 7);

    // qWaitFor keeps processing events until the window has an icon or the wait times out, because
    // the icons arrive only after the first frame.
    ASSERT_TRUE(QTest::qWaitFor([this] { return !window->windowIcon().isNull(); }));
    QList<QSize> sizes;
    // Each size is appended in the loop's order. availableSizes must then equal this list exactly:
    // no extra sizes, none missing, same order.
    for (int size : {16, 24, 32, 48, 64, 128, 256}) {
        sizes << QSize(size, size);
        EXPECT_EQ(image(window->windowIcon().pixmap(QSize(size, size))),
                  image(QPixmap(QStringLiteral(":/art/icon-%1.png").arg(size))))
            << size;
    }
    EXPECT_EQ(window->windowIcon().availableSizes(), sizes);
}

// Every command reached every way a user has to it: its menu item, its key
// and its tool button each run it (what it does shows), and none is left
// to the platform.
TEST_F(ReaderWindowTest, EveryCommandRunsFromItsMenuItemItsKeyAndItsButton) {
    FakeDialogHost dialogs;  // records which dialog a command opens, and cancels it
    gPlatform.dialogs = &dialogs;
    // The destructor clears the pointer when the test returns, even through a failed ASSERT, so
    // later tests do not reach the FakeDialogHost on this stack.
    struct Uninstall {
        ~Uninstall() { gPlatform.dialogs = nullptr; }
    } uninstall;

    // What the commands change, as far as the test can see it.
    struct Seen {
        uint16_t lesson = 0;
        bool reverse = false;
        bool night = false;
        int32_t height = 0;  // the reading size asked for
        int32_t cell = 0;    // the cell of the font it gave
        bool bookmarked = false;
        QByteArray rtf;
        size_t pages = 0;
        std::vector<uint16_t> dialogs;
        bool highlight = false;
        bool todayAtStart = false;
        bool destroyed = false;
    };
    const auto look = [&] {
        Seen seen;
        // Checked first: once Exit has destroyed the window, mainView is null and its actions are
        // gone, so the snapshot stops at this flag.
        seen.destroyed = window->destroyed();
        if (seen.destroyed)
            return seen;
        seen.lesson = gApp.lesson;
        seen.reverse = window->action(kCmdReverse)->isChecked();
        seen.night = window->action(kCmdNight)->isChecked();
        seen.height = gApp.font.height;
        // height is the size asked for, and is 0 when none was chosen. cell is what the chosen
        // font actually gives, which is why the size cases compare both.
        seen.cell = ReadingCellHeight(gApp.mainView);
        seen.bookmarked = window->action(kCmdBookmark)->isChecked();
        // mimeData may be null when the clipboard is empty; rtf then stays empty.
        if (const QMimeData* data = QGuiApplication::clipboard()->mimeData())
            seen.rtf = data->data("text/rtf");
        seen.pages = shell.pages.size();
        for (const FakeDialogHost::Dialog& run : dialogs.runs)
            seen.dialogs.push_back(run.dialog->id);
        // A nonzero highlightEnd means a search match is marked in the view.
        seen.highlight = gApp.mainView->highlightEnd != 0;
        seen.todayAtStart = window->action(kCmdTodayAtStart)->isChecked();
        return seen;
    };
    // Builds a done() that holds only when exactly one dialog, with this id, ran since the runs
    // were cleared.
    const auto opened = [](uint16_t dialog) {
        return [dialog](const Seen&, const Seen& after) {
            return after.dialogs == std::vector<uint16_t>{dialog};
        };
    };

    struct Way {
        enum Kind { kMenu, kKey, kButton } kind;
        const char* text;  // the menu item's or the button's
        QKeyCombination key;
    };
    const auto menu = [](const char* text) { return Way{Way::kMenu, text, {}}; };
    const auto button = [](const char* text) { return Way{Way::kButton, text, {}}; };
    const auto key = [](QKeyCombination k) { return Way{Way::kKey, nullptr, k}; };
    // prepare runs before every way of a case, not once per case, so each way starts from the same
    // situation.
    struct Case {
        const char* command;
        std::vector<Way> ways;
        std::function<void()> prepare;
        std::function<bool(const Seen& before, const Seen& after)> done;
    };
    // Builds a prepare that opens a given lesson, so the lesson-moving cases have a known starting
    // point away from today.
    const auto toLesson = [this](uint16_t lesson) {
        return [this, lesson] { OpenLesson(window->handle(), lesson); };
    };
    const Case cases[] = {
        {"About", {menu("&About")}, nullptr, opened(103)},
        {"Check For Updates",
         {menu("Check For &Updates")},
         nullptr,
         [](const Seen& b, const Seen& a) { return a.pages == b.pages + 1; }},
        {"Font",
         {menu("F&ont"), key(Qt::CTRL | Qt::Key_F), button("Choose Font")},
         nullptr,
         opened(105)},
        {"Larger Text",
         {menu("&Larger Text"), key(Qt::CTRL | Qt::Key_Plus), key(Qt::CTRL | Qt::Key_Equal)},
         nullptr,
         [](const Seen& b, const Seen& a) { return a.height > b.height && a.height > b.cell; }},
        {"Smaller Text",
         {menu("S&maller Text"), key(Qt::CTRL | Qt::Key_Minus)},
         nullptr,
         [](const Seen& b, const Seen& a) { return a.height > 0 && a.height < b.cell; }},
        {"Normal Text Size",
         {menu("Normal Text &Size"), key(Qt::CTRL | Qt::Key_0)},
         [this] {
             // Raises the size well above normal and applies it, so the cell before Ctrl+0 is
             // above 40 and the command has something to shrink.
             gApp.font.height = 60;
             ApplyMainViewFont(window->handle());
         },
         [](const Seen& b, const Seen& a) { return b.cell > 40 && a.cell < b.cell; }},
        {"Reverse",
         {menu("Re&verse")},
         nullptr,
         [](const Seen& b, const Seen& a) { return a.reverse != b.reverse; }},
        {"Night Reading",
         {menu("Nig&ht Reading"), key(Qt::CTRL | Qt::Key_N)},
         nullptr,
         [](const Seen& b, const Seen& a) { return a.night != b.night; }},
        {"Today",
         {menu("&Today"), key(Qt::CTRL | Qt::Key_Home), button("Today")},
         toLesson(12),
         [](const Seen& b, const Seen& a) { return b.lesson == 12 && a.lesson == kTodaysLesson; }},
        {"Today's Lesson at Every Start",
         {menu("Today's Lesson at Every Sta&rt")},
         nullptr,
         [](const Seen& b, const Seen& a) { return a.todayAtStart != b.todayAtStart; }},
        {"Index", {menu("&Index"), key(Qt::CTRL | Qt::Key_D)}, nullptr, opened(118)},
        {"Choose Article", {button("Choose Article")}, nullptr, opened(118)},
        {"Bookmark",
         {menu("&Bookmark")},
         nullptr,
         [](const Seen& b, const Seen& a) { return !b.bookmarked && a.bookmarked; }},
        {"Previous",
         {menu("&Previous Article"), button("Previous Day")},
         toLesson(12),
         [](const Seen& b, const Seen& a) { return b.lesson == 12 && a.lesson == 11; }},
        {"Next",
         {menu("&Next Article"), button("Next Day")},
         toLesson(12),
         [](const Seen& b, const Seen& a) { return b.lesson == 12 && a.lesson == 13; }},
        {"Back",
         {menu("Bac&k"), key(Qt::ALT | Qt::Key_Left)},
         [this] {
             // Two opens make a history of 12 then 20. UpdateCommandStates then enables Back,
             // which the menu test shows is disabled at the start; triggering a disabled action
             // does nothing.
             OpenLesson(window->handle(), 12);
             OpenLesson(window->handle(), 20);
             window->UpdateCommandStates();
         },
         [](const Seen& b, const Seen& a) { return b.lesson == 20 && a.lesson == 12; }},
        {"Forward",
         {menu("For&ward"), key(Qt::ALT | Qt::Key_Right)},
         [this] {
             OpenLesson(window->handle(), 12);
             OpenLesson(window->handle(), 20);
             // Going back leaves lesson 12 shown with 20 ahead, so Forward has somewhere to go.
             GoBack(window->handle());
             window->UpdateCommandStates();
         },
         [](const Seen& b, const Seen& a) { return b.lesson == 12 && a.lesson == 20; }},
        {"Search",
         {menu("&Search"), key(Qt::ALT | Qt::Key_F3), button("Search")},
         nullptr,
         opened(115)},
        {"Search Again",
         {menu("Search A&gain"), key(Qt::Key_F3), button("Search Again")},
         [] {
             // Alef, found in every psalm.
             std::memcpy(gApp.searchPattern, "a", 2);
             // Clearing the highlight makes the before snapshot show no match, so done() can tell
             // that this search marked one.
             gApp.mainView->highlightStart = gApp.mainView->highlightEnd = 0;
         },
         [](const Seen& b, const Seen& a) { return !b.highlight && a.highlight; }},
        {"Copy",
         {menu("&Copy"), key(Qt::CTRL | Qt::Key_C)},
         [] { QGuiApplication::clipboard()->setText(QStringLiteral("before")); },
         [](const Seen& b, const Seen& a) {
             // prepare put plain text on the clipboard, so no RTF exists before. The command must
             // leave RTF that starts with the RTF header.
             return b.rtf.isEmpty() && a.rtf.startsWith("{\\rtf1");
         }},
        {"Append",
         {menu("&Append to ClipBoard"), key(Qt::CTRL | Qt::Key_E)},
         [] {
             // A copy first leaves RTF on the clipboard, so Append has something to add to and the
             // result must be longer.
             ASSERT_EQ(CopyLesson(gApp.mainView, gApp.font.asciiBase, ReverseOption(),
                                  gApp.mainWindow, ClipboardAction::kCopy),
                       kOk);
         },
         [](const Seen& b, const Seen& a) {
             return !b.rtf.isEmpty() && a.rtf.size() > b.rtf.size();
         }},
        {"Exit",
         {menu("E&xit"), key(Qt::CTRL | Qt::Key_Q)},
         nullptr,
         [](const Seen& b, const Seen& a) { return !b.destroyed && a.destroyed; }},
    };

    // One start serves every case. The loop below restarts only after Exit has destroyed the
    // window.
    Start();
    for (const Case& c : cases) {
        for (const Way& way : c.ways) {
            const std::string from = way.kind == Way::kMenu ? std::string("its menu item")
                                     : way.kind == Way::kButton
                                         ? std::string("its button")
                                         : QKeySequence(way.key).toString().toStdString();
            SCOPED_TRACE(std::string(c.command) + " from " + from);
            // Exit has two ways, so after its menu item has closed the window, the window is built
            // again before its key is tried.
            if (window->destroyed()) {
                window.reset();
                Start();
            }
            if (c.prepare)
                c.prepare();
            // Runs are cleared after prepare, so opened() sees only the dialogs that this way's
            // command ran.
            dialogs.runs.clear();
            const Seen before = look();
            QAction* action = nullptr;
            if (way.kind == Way::kMenu) {
                // Menu items are matched by their full text, mnemonic ampersand included. The last
                // match wins.
                for (QAction* a : window->goMenu()->actions())
                    if (a->text() == way.text)
                        action = a;
            } else if (way.kind == Way::kButton) {
                // Buttons are matched by the first line of their tooltip, the line that carries
                // their name.
                for (QAction* a : window->findChild<QToolBar*>()->actions())
                    if (!a->icon().isNull() && a->toolTip().section('\n', 0, 0) == way.text)
                        action = a;
            }
            if (way.kind == Way::kKey) {
                // The key and modifiers are split from the combination and sent to the view, so
                // the window's shortcuts must catch keys pressed in the view.
                QTest::keyClick(window->view(), way.key.key(), way.key.keyboardModifiers());
            } else {
                ASSERT_NE(action, nullptr);
                // trigger() runs the action as a click would. The ASSERT above stops the test if
                // no item or button matched the text.
                action->trigger();
            }
            EXPECT_TRUE(c.done(before, look()));
        }
    }
}

TEST_F(ReaderWindowTest, ToolButtonsAndShortcutsRunTheirCommands) {
    Start();
    auto* bar = window->findChild<QToolBar*>();
    QAction* next = nullptr;
    // An exact tooltip match works for Next Day, because only the Today button's tooltip has a
    // second line.
    for (QAction* a : bar->actions())
        if (a->toolTip() == "Next Day")
            next = a;
    ASSERT_NE(next, nullptr);
    next->trigger();
    EXPECT_EQ(gApp.lesson, kTodaysLesson + 1);
    // A lesson chosen by button sets the manual-lesson flag, and the Today shortcut clears it
    // again.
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
    // The checkmark and the flag in gApp must change together in both directions.
    EXPECT_NE(gApp.appFlags & FlagReverse, 0u);
    EXPECT_NE(Shown(), before) << "Hebrew is drawn the other way round";
    reverse->trigger();
    EXPECT_FALSE(reverse->isChecked());
    EXPECT_EQ(gApp.appFlags & FlagReverse, 0u);
}

TEST_F(ReaderWindowTest, ASecondLaunchIsAnsweredFromTheActiveWindow) {
    // Starting from the default flags makes the manual-lesson flag's state known before the keys
    // below change it.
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

    // The window gone: nothing is taken over.
    window->DestroyWindow(window->handle());
    EXPECT_EQ(window->AnswerLaunch(), "ending");
}

TEST_F(ReaderWindowTest, ClosingTheWindowSavesTheSettingsOnce) {
    Start();
    QTest::keyClick(window->view(), Qt::Key_Down);
    QTest::keyClick(window->view(), Qt::Key_Down);
    // The flush count is read just before closing, so only flushes caused by the close are
    // counted.
    const int flushesBefore = registry.flushes;
    window->close();
    EXPECT_TRUE(window->destroyed());
    EXPECT_EQ(gApp.mainView, nullptr);
    EXPECT_EQ(StoredDword(u"Lesson"), kTodaysLesson);
    // Two Down presses are stored as position 2, next to the lesson and the default flags.
    EXPECT_EQ(StoredDword(u"LastPosition"), 2u);
    EXPECT_EQ(StoredDword(u"Flags"), kDefaultAppFlags);
    EXPECT_EQ(StoredDword(u"FontAsciiBase"), 1488u);
    EXPECT_EQ(registry.flushes, flushesBefore + 1);
    // A quit request and a second destroy after the close must not flush again: closing saves the
    // settings exactly once.
    window->Send(kWmQuitReader, 0, 0);  // a late request finds the window gone
    window->DestroyWindow(window->handle());
    EXPECT_EQ(registry.flushes, flushesBefore + 1);
}

// The line at the top of the MainView (the one above a top row that is a
// gap row).
const LineEntry* FirstShownLine() {
    // Walks the lines while counting rows and returns the first line whose rows reach past topRow.
    // Returns nullptr when topRow lies beyond the last line.
    const TextView* v = gApp.mainView;
    uint32_t rows = 0;
    // The lines array ends at an entry whose attribute is 0.
    for (const LineEntry* l = v->lines; l->attribute != 0; ++l) {
        // Bit 0x80 gives a line a gap row above it, so it takes two rows. With attributes 0x01,
        // 0x81 and topRow 2: the first line ends at row 1, the second at row 3, and 3 > 2, so the
        // second line is returned.
        const uint32_t next = rows + ((l->attribute & 0x80) != 0 ? 2 : 1);
        if (next > v->topRow)
            return l;
        rows = next;
    }
    return nullptr;
}

// Whether the line at the top holds document offset `offset`.
bool ShownFirst(uint16_t offset) {
    const LineEntry* l = FirstShownLine();
    // The range includes its end, so an offset just after the line's last character still counts
    // as shown there.
    return l != nullptr && l->start <= offset && offset <= l->start + l->length;
}

// The frame names the lesson shown; the Today button says where the
// reader is.
TEST_F(ReaderWindowTest, TheTitleNamesTheLesson) {
    Start();
    struct {
        uint16_t lesson;
        const char* title;
    } const cases[] = {
        {1, "Psalm 1"},
        {59, "Psalm 59"},
        {163, "Lamentations 5"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.lesson);
        // OpenLesson returns 0 on success.
        ASSERT_EQ(OpenLesson(window->handle(), c.lesson), 0);
        // Called after each open to refresh the title and the Today tooltip, and the checks depend
        // on that refresh.
        window->ShowWhereTheReaderIs();
        EXPECT_EQ(window->windowTitle(),
                  QString::fromUtf8(c.title) + QString::fromUtf8(" \u2013 Tavrelon"));
    }
    QAction* today = nullptr;
    for (QAction* a : window->findChild<QToolBar*>()->actions())
        if (a->toolTip().startsWith("Today"))
            today = a;
    ASSERT_NE(today, nullptr);
    // The tooltip's second line follows the last lesson opened, here the final one of the range.
    EXPECT_EQ(today->toolTip(),
              QString::fromUtf8("Today\nLesson 163 of 163 \u00B7 today 23 Tevet 5760"));
}

// Zoom: the shortcuts and Ctrl+wheel change the reading size in steps, and
// the text at the top stays at the top.
TEST_F(ReaderWindowTest, ZoomKeepsTheReadingPlace) {
    Start();
    // Twelve Down presses move off the top, so keeping the reading place is a real test rather
    // than staying at row 0.
    for (int i = 0; i < 12; ++i)
        QTest::keyClick(window->view(), Qt::Key_Down);
    // The start offset of the top line is the place that each zoom step must keep at the top.
    const uint16_t firstLine = FirstShownLine()->start;
    const int32_t before = gApp.font.height;
    QTest::keyClick(window->view(), Qt::Key_Plus, Qt::ControlModifier);
    const int32_t larger = gApp.font.height;
    EXPECT_GT(larger, 0);
    EXPECT_TRUE(ShownFirst(firstLine)) << "the same text at the top";
    QTest::keyClick(window->view(), Qt::Key_Minus, Qt::ControlModifier);
    EXPECT_LT(gApp.font.height, larger);
    EXPECT_TRUE(ShownFirst(firstLine));
    const QPointF at(20, 20);
    QWheelEvent up(at, window->view()->mapToGlobal(at), QPoint(), QPoint(0, 120), Qt::NoButton,
                   Qt::ControlModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(window->view(), &up);
    // When no size was chosen (0), any positive size passes; otherwise the size must not have
    // dropped below the one before.
    EXPECT_GT(gApp.font.height, before == 0 ? 0 : before - 1) << "Ctrl+wheel zooms, not scrolls";
    QTest::keyClick(window->view(), Qt::Key_0, Qt::ControlModifier);
    // Ctrl+0 returns to height 0, the default size rather than a chosen one.
    EXPECT_EQ(gApp.font.height, 0) << "no size was chosen: the desktop's default";
    window->close();
    // Because every zoom ended back at the default size, closing the window stores no font size at
    // all.
    EXPECT_EQ(registry.Get(kSettingsKey, u"FontSize"), nullptr) << "zoom chose no size";
}

TEST_F(ReaderWindowTest, AResizeKeepsTheReadingPlace) {
    Start();
    for (int i = 0; i < 20; ++i)
        QTest::keyClick(window->view(), Qt::Key_Down);
    const uint16_t offset = FirstShownLine()->start;
    // processEvents delivers the resize, so the view re-lays its lines before the check.
    window->resize(520, 400);
    QApplication::processEvents();
    // The wider layout must actually be wide, otherwise the rewrap would not be tested.
    ASSERT_GT(gApp.mainView->width, 300);
    EXPECT_TRUE(ShownFirst(offset)) << "the text at the top stays at the top";
    // Rewrapping may change which line starts the top, so the narrow resize is checked against the
    // top as it stands after the wide one.
    const uint16_t wide = FirstShownLine()->start;
    window->resize(300, 400);
    QApplication::processEvents();
    EXPECT_TRUE(ShownFirst(wide));
}

TEST_F(ReaderWindowTest, TheWindowComesBackWhereItWas) {
    Start();
    window->setGeometry(40, 60, 333, 444);
    QApplication::processEvents();
    window->close();
    // Closing must store a placement before anything can be restored from it.
    const FakeRegistry::Value* stored = registry.Get(kSettingsKey, u"WindowPlacement");
    ASSERT_NE(stored, nullptr);
    window.reset();

    // The window is built here without Start(), so the stale view pointer is cleared and
    // gPlatform.window is set by hand.
    gApp.mainView = nullptr;
    window = std::make_unique<qt::ReaderWindow>();
    gPlatform.window = window.get();
    window->ShowAtStoredPlace();
    EXPECT_EQ(window->geometry().size(), QSize(333, 444));
    EXPECT_EQ(window->geometry().topLeft(), QPoint(40, 60));
    window.reset();

    // On a screen that is gone (far right of every screen there is) the
    // window comes back whole on one that exists.
    StoreWindowPlacement(WindowPlacement{9000, 7000, 400, 5000, kPlacementNormal});
    window = std::make_unique<qt::ReaderWindow>();
    gPlatform.window = window.get();
    window->ShowAtStoredPlace();
    // availableGeometry excludes desktop panels, so "contains" means fully usable.
    const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
    EXPECT_TRUE(area.contains(window->geometry()))
        << "inside " << area.width() << "x" << area.height();
}

// A window stored at its screen's whole size comes back with its frame on
// the screen too, wherever the desktop's frame is known.
TEST_F(ReaderWindowTest, AStoredPlaceOffScreenComesBackWithItsFrameOnScreen) {
    const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
    // Stored up and left of the area by 50 and 80, at the area's full size, so the frame would
    // start off the screen.
    StoreWindowPlacement(WindowPlacement{area.x() - 50, area.y() - 80, area.width(), area.height(),
                                         kPlacementNormal});
    Start();
    // Called directly so that the adjustment made after the first frame has happened before the
    // frame is checked.
    window->AfterFirstFrame();
    EXPECT_TRUE(area.contains(window->frameGeometry()))
        << "frame " << window->frameGeometry().x() << "," << window->frameGeometry().y() << " "
        << window->frameGeometry().width() << "x" << window->frameGeometry().height();
}

// The FullScreen switch makes a full-screen window without it being the
// user's choice: the place stored before is kept, and once the switch is
// back to 0 the window opens there, not full screen.
TEST_F(ReaderWindowTest, TheFullScreenSwitchIsNotStoredAsTheUsersPlace) {
    StoreWindowPlacement(WindowPlacement{30, 40, 350, 420, kPlacementNormal});
    const auto placeText = [this] {
        const FakeRegistry::Value* v = registry.Get(kSettingsKey, u"WindowPlacement");
        return v == nullptr ? std::vector<uint8_t>() : v->bytes;
    };
    const std::vector<uint8_t> before = placeText();
    const auto setSwitch = [this](uint32_t on) {
        // A little-endian dword: the low byte holds the switch, 0 or 1.
        registry.Put(kSwitchesKey, u"FullScreen", kRegDword, {static_cast<uint8_t>(on), 0, 0, 0});
    };
    setSwitch(1);
    Start();
    EXPECT_TRUE(window->isFullScreen());
    window->close();
    // The stored placement bytes must be the same as before the forced full-screen run.
    EXPECT_EQ(placeText(), before) << "the forced place is not stored";
    window.reset();

    setSwitch(0);
    Start();
    EXPECT_FALSE(window->isFullScreen());
    // With the switch off, the window opens at the placement stored before, not full screen.
    EXPECT_EQ(window->geometry(), QRect(30, 40, 350, 420));
    window->close();
    WindowPlacement stored{};
    ASSERT_TRUE(LoadWindowPlacement(&stored));
    // The close after this normal run stores a normal placement state, not full screen.
    EXPECT_EQ(stored.state, kPlacementNormal);
}

TEST_F(ReaderWindowTest, DesktopKeysAndTheContextMenu) {
    Start();
    QTest::keyClick(window->view(), Qt::Key_Space);
    const uint16_t paged = gApp.mainView->topRow;
    EXPECT_GT(paged, 0) << "Space pages down";
    QTest::keyClick(window->view(), Qt::Key_Space, Qt::ShiftModifier);
    // Shift+Space pages up from the paged position back to the top.
    EXPECT_EQ(gApp.mainView->topRow, 0) << "Shift+Space pages up";

    EXPECT_FALSE(window->isFullScreen());
    QTest::keyClick(window->view(), Qt::Key_F11);
    EXPECT_TRUE(window->isFullScreen());
    QTest::keyClick(window->view(), Qt::Key_F11);
    EXPECT_FALSE(window->isFullScreen());

    QContextMenuEvent menu(QContextMenuEvent::Mouse, QPoint(10, 10),
                           window->view()->mapToGlobal(QPoint(10, 10)));
    bool shown = false;
    // The menu announcing it is about to show is the evidence that it opened. The flag is reset
    // before each further key.
    QObject::connect(window->goMenu(), &QMenu::aboutToShow, [&shown] { shown = true; });
    QApplication::sendEvent(window->view(), &menu);
    EXPECT_TRUE(shown) << "a right click opens the Go menu";
    window->goMenu()->close();
    QApplication::processEvents();
    shown = false;
    // The window is made active again after closing the menu, before the next menu key is pressed.
    QApplication::setActiveWindow(window.get());
    QTest::keyClick(window->view(), Qt::Key_F10);
    EXPECT_TRUE(shown) << "F10 opens it too";
    window->goMenu()->close();
    QApplication::processEvents();
    shown = false;
    QApplication::setActiveWindow(window.get());
    QTest::keyClick(window->view(), Qt::Key_G, Qt::AltModifier);
    EXPECT_TRUE(shown) << "and Alt+G";
    window->goMenu()->close();
    // None of Space's partners here (F11, F10, Alt+G, the right click) may move the view.
    EXPECT_EQ(gApp.mainView->topRow, 0) << "none of these keys is the view's";
}

TEST_F(ReaderWindowTest, StartupProblemsAreToldOnce) {
    Start();
    TellStartupProblems(window->handle(),
                        "cannot read the settings in /x/registry.reg (not UTF-8); moved the "
                        "file to /x/registry.reg.bad and started from the defaults",
                        "");
    // A settings problem gives one message box, owned by the window.
    ASSERT_EQ(shell.boxes.size(), 1u);
    EXPECT_NE(shell.boxes[0].text.find(u"/x/registry.reg.bad"), std::u16string::npos);
    EXPECT_EQ(shell.boxes[0].owner, window->handle());
    // With both texts empty, no box is shown.
    TellStartupProblems(window->handle(), "", "");
    EXPECT_EQ(shell.boxes.size(), 1u) << "nothing to tell, nothing told";
    // The second text is the almanac problem. It is wrapped into its own sentence about the
    // almanac file and the built-in almanac.
    TellStartupProblems(window->handle(), "", "file /x/a.pack is no almanac pack");
    ASSERT_EQ(shell.boxes.size(), 2u);
    EXPECT_EQ(shell.boxes[1].text,
              u"The almanac file /x/a.pack is no almanac pack. The built-in almanac is shown "
              u"instead.");
}

TEST_F(ReaderWindowTest, NightReadingDrawsLightOnDarkAndIsStored) {
    Start();
    const QImage day = Shown();
    QAction* night = window->action(kCmdNight);
    ASSERT_NE(night, nullptr);
    night->trigger();
    QApplication::processEvents();
    const QImage dark = Shown();
    EXPECT_NE(dark, day);
    // Pixel (2,2) is page background, so its lightness shows the page colour.
    EXPECT_LT(dark.pixelColor(2, 2).lightness(), 80) << "the page is dark";
    EXPECT_TRUE(night->isChecked());
    night->trigger();
    QApplication::processEvents();
    EXPECT_EQ(Shown().pixelColor(2, 2), QColor(Qt::white));
    // A third trigger turns night reading on again, so the close stores it as 1.
    night->trigger();
    window->close();
    EXPECT_EQ(StoredDword(u"Night"), 1u);
}

// Ctrl+C and Ctrl+E as a user presses them: the clipboard holds the lesson
// as --rtf writes it, offered under both Rich Text types, and as --print
// writes it as text; what was there before is gone.
TEST_F(ReaderWindowTest, CopyAndAppendPutTheLessonOnTheClipboard) {
    Start();
    QClipboard* board = QGuiApplication::clipboard();
    board->setText(QStringLiteral("before"));
    QTest::keyClick(window->view(), Qt::Key_C, Qt::ControlModifier);
    // RtfOf and TextOf give the bytes the lesson is expected to put on the clipboard.
    const QByteArray psalm66 = RtfOf(kTodaysLesson);
    ASSERT_TRUE(psalm66.startsWith("{\\rtf1"));
    const QMimeData* data = board->mimeData();
    EXPECT_EQ(data->data("text/rtf"), psalm66);
    EXPECT_EQ(data->data("application/rtf"), psalm66);
    EXPECT_EQ(data->text().toUtf8(), TextOf(kTodaysLesson)) << "and the text beside it";

    QTest::keyClick(window->view(), Qt::Key_Right);
    QTest::keyClick(window->view(), Qt::Key_E, Qt::ControlModifier);
    // After stepping to the next lesson, Ctrl+E must leave the previous RTF joined with the new
    // lesson's RTF.
    EXPECT_EQ(board->mimeData()->data("text/rtf"), Appended(psalm66, RtfOf(kTodaysLesson + 1)));
}

TEST_F(ReaderWindowTest, TerminationSignalsTakeTheOrderlyWayOut) {
    for (int sig : {SIGTERM, SIGINT}) {
        SCOPED_TRACE(sig);
        // The stored values are cleared, so the stored lesson checked below can come only from
        // this signal's exit.
        registry.values.clear();
        Start();
        int heard = 0;
        // The watcher's callback sends the same quit request that the close test sends.
        qt::UnixSignalWatcher watcher([&](int s) {
            heard = s;
            window->Send(kWmQuitReader, 0, 0);
        });
        ASSERT_TRUE(watcher.ok());
        // The callback runs through the event loop, so events are processed in up to 100 rounds of
        // at most 10 ms until it has run.
        std::raise(sig);
        for (int i = 0; i < 100 && heard == 0; ++i)
            QApplication::processEvents(QEventLoop::AllEvents, 10);
        EXPECT_EQ(heard, sig);
        EXPECT_TRUE(window->destroyed());
        EXPECT_EQ(StoredDword(u"Lesson"), kTodaysLesson);
        window.reset();
    }
}

// A full disk at exit: the settings file is left as it was, and the user,
// who may have started the reader from the desktop's menu, is told in a box.
TEST_F(ReaderWindowTest, AFullDiskAtExitIsToldAndTheOldFileKept) {
    namespace fs = std::filesystem;
    // The folder is named by process id, so concurrent runs do not share a file.
    const fs::path folder =
        fs::temp_directory_path() /
        ("tavrelon-full-disk-" + std::to_string(QCoreApplication::applicationPid()));
    fs::create_directories(folder);
    const fs::path file = folder / "registry.reg";
    const std::string old =
        "REGEDIT4\n\n[HKEY_CURRENT_USER\\Software\\Kestrovan\\Tavrelon]\n\"FontName\"=\"David "
        "CLM\"\n\"Lesson\"=dword:00000007\n";
    {
        std::ofstream out(file, std::ios::binary);
        out << old;
    }
    // A real file-backed registry on the temporary file replaces the fake, so that an actual write
    // can fail.
    FileRegistry settings;
    ASSERT_EQ(settings.Open(file.string()), kRegistryOk);
    gPlatform.registry = &settings;
    Start();
    const auto whole = [&file] {
        std::ifstream in(file, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    };
    // The file is read after the start, so the comparison at the end measures only what the exit
    // did.
    const std::string started = whole();  // with the program path the start added
    // Stepping the lesson changes a setting, so the exit has something to write.
    StepLesson(window->handle(), 1);
    // Every write of the new file now meets a full disk.
    FailNewFileWritesForTesting(ENOSPC);
    window->DestroyWindow(window->handle());
    window.reset();
    // Failures are switched off again, so later writes are not affected.
    FailNewFileWritesForTesting(0);

    ASSERT_FALSE(shell.boxes.empty());
    const std::u16string text = shell.boxes.back().text;
    EXPECT_NE(text.find(u"The settings could not be saved"), std::u16string::npos);
    // "No space left on device" is the standard text for ENOSPC, so the box names the cause.
    EXPECT_NE(text.find(u"No space left on device"), std::u16string::npos);
    EXPECT_EQ(whole(), started);
    // The fake registry is put back before the temporary folder is removed.
    gPlatform.registry = &registry;
    fs::remove_all(folder);
}

}  // namespace
}  // namespace tav::test
