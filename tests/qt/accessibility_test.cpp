// What a screen reader is given of the reader, queried through Qt's own
// accessibility API offscreen: the reading view is a named text object whose
// text is the lesson as `tavrelon --print` writes it, whose visible range
// follows the page, and which announces a new lesson.
#include <gtest/gtest.h>

#include <QAccessible>
#include <QProcess>
#include <QTest>
#include <algorithm>
#include <tuple>
#include <utility>
#include <vector>

#include "app/open_lesson.h"
#include "qt/accessible_walk.h"
#include "qt/reader_fixture.h"
#include "qt/view_accessible.h"
#include "state/app_state.h"
#include "view/text_view.h"

namespace tav::test {
namespace {

std::vector<QAccessible::Event> gEvents;

void RecordEvent(QAccessibleEvent* event) {
    gEvents.push_back(event->type());
}

class AccessibilityTest : public ReaderWindowTest {
  protected:
    void SetUp() override {
        ReaderWindowTest::SetUp();
        qt::SetAccessibilityUpdate(RecordEvent);
        gEvents.clear();
    }
    void TearDown() override {
        qt::SetAccessibilityUpdate(nullptr);
        ReaderWindowTest::TearDown();
    }

    QAccessibleInterface* View() { return QAccessible::queryAccessibleInterface(window->view()); }

    static QString PrintOf(int lesson) {
        QProcess process;
        process.start(QStringLiteral(TAVRELON_EXE), {"--print", QString::number(lesson)});
        EXPECT_TRUE(process.waitForFinished(20000));
        EXPECT_EQ(process.exitCode(), 0) << process.readAllStandardError().toStdString();
        return QString::fromUtf8(process.readAllStandardOutput());
    }

    void Open(uint16_t lesson) {
        ASSERT_EQ(OpenLesson(window->handle(), lesson), 0);
        window->ShowWhereTheReaderIs();
    }
};

TEST_F(AccessibilityTest, TheViewIsANamedTextWhoseTextIsThePrintedLesson) {
    Start();
    // The lesson start-up shows, a long one, the first and the last.
    const struct {
        uint16_t lesson;
        const char* name;
    } cases[] = {{kTodaysLesson, "Psalm 66"}, {119, "Psalm 119"}, {1, nullptr}, {163, nullptr}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.lesson);
        if (c.lesson != gApp.lesson)
            Open(c.lesson);
        QAccessibleInterface* view = View();
        ASSERT_NE(view, nullptr);
        EXPECT_EQ(view->role(), QAccessible::EditableText);
        EXPECT_TRUE(view->state().readOnly);
        QAccessibleTextInterface* text = view->textInterface();
        ASSERT_NE(text, nullptr);
        const QString printed = PrintOf(c.lesson);
        ASSERT_FALSE(printed.isEmpty());
        EXPECT_EQ(text->characterCount(), printed.size());
        EXPECT_EQ(text->text(0, text->characterCount()), printed);
        const QString name = view->text(QAccessible::Name);
        EXPECT_FALSE(name.isEmpty());
        if (c.name != nullptr) {
            EXPECT_EQ(name, QString::fromUtf8(c.name));
        }
        // The name is what the window's title starts with.
        EXPECT_TRUE(window->windowTitle().startsWith(name)) << window->windowTitle().toStdString();
    }
}

TEST_F(AccessibilityTest, ANewLessonIsAnnouncedWithItsNameAndText) {
    Start();
    ASSERT_NE(View(), nullptr);
    const QString before = View()->textInterface()->text(0, 100);  // as a reader has it
    gEvents.clear();
    Open(119);
    EXPECT_NE(std::find(gEvents.begin(), gEvents.end(), QAccessible::NameChanged), gEvents.end());
    EXPECT_NE(std::find(gEvents.begin(), gEvents.end(), QAccessible::TextUpdated), gEvents.end());
    EXPECT_EQ(View()->text(QAccessible::Name), QStringLiteral("Psalm 119"));
    EXPECT_NE(View()->textInterface()->text(0, 100), before);
    // Paging within the lesson announces nothing new.
    gEvents.clear();
    QTest::keyClick(window->view(), Qt::Key_PageDown);
    EXPECT_EQ(std::find(gEvents.begin(), gEvents.end(), QAccessible::NameChanged), gEvents.end());
}

TEST_F(AccessibilityTest, TheVisibleRangeFollowsThePage) {
    Start();
    Open(119);
    auto* view = dynamic_cast<qt::ReadingViewAccessible*>(View());
    ASSERT_NE(view, nullptr);
    const QString all = view->text(0, view->characterCount());
    int start = -1, end = -1;
    view->VisibleRange(&start, &end);
    EXPECT_EQ(start, 0);
    ASSERT_GT(end, start);
    ASSERT_LT(end, all.size());  // Psalm 119 is longer than a page
    EXPECT_EQ(all[end - 1], QChar(u'\n'));
    EXPECT_EQ(view->cursorPosition(), start);
    // Where the first shown character is, a point there finds its line again.
    const QRect first = view->characterRect(start);
    ASSERT_TRUE(first.isValid());
    EXPECT_TRUE(
        QRect(window->view()->mapToGlobal(QPoint(0, 0)), window->view()->size()).intersects(first));
    EXPECT_EQ(view->offsetAtPoint(first.center()), start);
    EXPECT_FALSE(view->characterRect(static_cast<int>(all.size()) - 1).isValid());

    for (int page = 1; page <= 3; ++page) {
        SCOPED_TRACE(page);
        const int previousEnd = end;
        QTest::keyClick(window->view(), Qt::Key_PageDown);
        view->VisibleRange(&start, &end);
        EXPECT_GT(start, 0);
        EXPECT_GE(end, previousEnd);
        EXPECT_EQ(all[start - 1], QChar(u'\n'));  // a line's start
        EXPECT_TRUE(view->characterRect(start).isValid());
        EXPECT_FALSE(view->characterRect(0).isValid());
    }
}

// The view's selection reaches a screen reader as a range of the lesson's
// text: a word, a paragraph's line, the whole lesson, none; each change is
// told.
TEST_F(AccessibilityTest, TheSelectionIsARangeOfTheText) {
    Start();
    QWidget* view = window->view();
    QAccessibleTextInterface* text = View()->textInterface();
    ASSERT_NE(text, nullptr);
    const QString all = text->text(0, text->characterCount());
    EXPECT_EQ(text->selectionCount(), 0);
    const auto selected = [&] {
        int start = -1, end = -1;
        text->selection(0, &start, &end);
        EXPECT_LE(0, start);
        EXPECT_LE(start, end);
        EXPECT_LE(end, all.size());
        return std::make_pair(start, end);
    };
    const auto told = [&] {
        const bool was = std::find(gEvents.begin(), gEvents.end(),
                                   QAccessible::TextSelectionChanged) != gEvents.end();
        gEvents.clear();
        return was;
    };
    const auto boundary = [&](int at) {
        return at <= 0 || at >= all.size() || all[at] == u' ' || all[at] == u'\n';
    };

    // A double click: one whole word, in the text as it is read.
    const QPoint at(view->width() / 3, view->height() * 2 / 3);
    gEvents.clear();
    QTest::mouseDClick(view, Qt::LeftButton, {}, at);
    ASSERT_TRUE(gApp.mainView->hasSelection);
    ASSERT_EQ(text->selectionCount(), 1);
    auto [start, end] = selected();
    const QString word = all.mid(start, end - start);
    EXPECT_FALSE(word.isEmpty());
    EXPECT_FALSE(word.contains(u' ') || word.contains(u'\n')) << word.toStdString();
    EXPECT_TRUE(boundary(start - 1) && boundary(end)) << word.toStdString();
    EXPECT_TRUE(told());

    // A third click: the paragraph, which is a line of the text, holding the word.
    QTest::mouseClick(view, Qt::LeftButton, {}, at);
    std::tie(start, end) = selected();
    EXPECT_TRUE(start == 0 || all[start - 1] == u'\n');
    ASSERT_LT(end, all.size());
    EXPECT_EQ(all[end], u'\n');
    EXPECT_FALSE(all.mid(start, end - start).contains(u'\n'));
    EXPECT_TRUE(all.mid(start, end - start).contains(word));
    EXPECT_TRUE(told());

    // Ctrl+A: the whole lesson but the line ends after its last line.
    QTest::keyClick(view, Qt::Key_A, Qt::ControlModifier);
    std::tie(start, end) = selected();
    EXPECT_EQ(start, 0);
    QString trimmed = all;
    while (trimmed.endsWith(u'\n'))
        trimmed.chop(1);
    EXPECT_EQ(end, trimmed.size());
    EXPECT_TRUE(told());

    // Paging leaves the selection as it is, and says nothing of it.
    QTest::keyClick(view, Qt::Key_PageDown);
    EXPECT_EQ(selected(), std::make_pair(0, static_cast<int>(trimmed.size())));
    EXPECT_FALSE(told());

    QTest::keyClick(view, Qt::Key_Escape);
    EXPECT_EQ(text->selectionCount(), 0);
    EXPECT_TRUE(told());
}

}  // namespace
}  // namespace tav::test

namespace tav::test {
namespace {

// Nothing in the main window reaches a screen reader without a name.
TEST_F(AccessibilityTest, EveryInterfaceOfTheMainWindowIsNamed) {
    Start();
    int seen = 0;
    const std::vector<std::string> unnamed =
        UnnamedInterfaces(QAccessible::queryAccessibleInterface(window.get()), &seen);
    EXPECT_TRUE(unnamed.empty()) << ::testing::PrintToString(unnamed);
    EXPECT_GT(seen, 10) << "the view, the scroll bar and the bar's buttons at least";
}

}  // namespace
}  // namespace tav::test
