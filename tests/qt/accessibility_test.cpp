// What a screen reader is given of the reader, queried through Qt's own
// accessibility API offscreen: the reading view is a named text object whose
// text is the lesson as `tavrelon --print` writes it, whose visible range
// follows the page, and which announces a new lesson.
#include <gtest/gtest.h>

#include <QAccessible>
#include <QProcess>
#include <QTest>
#include <algorithm>
#include <vector>

#include "app/open_lesson.h"
#include "qt/reader_fixture.h"
#include "qt/view_accessible.h"
#include "state/app_state.h"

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

}  // namespace
}  // namespace tav::test

namespace tav::test {
namespace {

// Nothing in the main window reaches a screen reader without a name.
TEST_F(AccessibilityTest, EveryInterfaceOfTheMainWindowIsNamed) {
    Start();
    std::vector<QAccessibleInterface*> todo{QAccessible::queryAccessibleInterface(window.get())};
    int seen = 0;
    while (!todo.empty()) {
        QAccessibleInterface* a = todo.back();
        todo.pop_back();
        ASSERT_NE(a, nullptr);
        ++seen;
        if (!a->state().invisible) {
            EXPECT_FALSE(a->text(QAccessible::Name).isEmpty())
                << "role " << a->role() << " of "
                << (a->object() != nullptr ? a->object()->metaObject()->className() : "?");
        }
        for (int i = 0; i < a->childCount(); ++i)
            todo.push_back(a->child(i));
    }
    EXPECT_GT(seen, 10) << "the view, the scroll bar and the bar's buttons at least";
}

}  // namespace
}  // namespace tav::test
