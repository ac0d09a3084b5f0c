// Selecting text in the reader window with the mouse and keys, offscreen:
// a drag, a double and a triple click, Shift+click, Ctrl+A and Escape; a
// click without a drag still pages; the selection is drawn in its own
// colours and stays through a resize; Copy takes it with its reference.

#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QMouseEvent>
#include <QTest>

#include "qt/reader_fixture.h"
#include "state/app_state.h"
#include "store/document.h"
#include "view/paint.h"
#include "view/text_view.h"

namespace tav::test {
namespace {

// Runs the reader window offscreen through the base fixture and keeps its view widget as the
// target for synthetic input, while the helpers read the selection back through gApp.mainView.
class SelectionWindowTest : public ReaderWindowTest {
  protected:
    // Filled only in SetUp after Start(), so every helper that sends input or reads the view's
    // size depends on SetUp having run first.
    QWidget* view = nullptr;

    void SetUp() override {
        ReaderWindowTest::SetUp();
        Start();
        view = window->view();
    }

    // The left button as the desktop sends it: a press, moves with the
    // button held, a release.
    void Send(QEvent::Type type, QPoint at, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        // A move carries no button of its own but reports the left one as held, which is what
        // makes the view treat it as a drag; a release reports nothing held.
        const Qt::MouseButton button = type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton;
        const Qt::MouseButtons held =
            type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::MouseButtons(Qt::LeftButton);
        // The global position comes from the view itself, so local and global coordinates agree
        // for whatever point is passed.
        QMouseEvent event(type, at, view->mapToGlobal(at), button, held, modifiers);
        QApplication::sendEvent(view, &event);
    }
    void Drag(QPoint from, QPoint to) {
        Send(QEvent::MouseButtonPress, from);
        // One move on the way, at the midpoint, before the end point: from (300,133) to (200,266)
        // it passes (250,199).
        Send(QEvent::MouseMove, (from + to) / 2);
        Send(QEvent::MouseMove, to);
        Send(QEvent::MouseButtonRelease, to);
    }

    // NormalizeRange orders the two ends, so from comes before to whichever way the drag went; the
    // backward drag check relies on this.
    static DocumentRange Selection() {
        return NormalizeRange(gApp.mainView->document, gApp.mainView->selection);
    }
    // Maps a view pixel to a record and offset; a point that hits no text fails the test without
    // stopping it and yields a zeroed position.
    static DocumentPosition At(QPoint p) {
        DocumentPosition at{};
        EXPECT_TRUE(PositionAtPoint(gApp.mainView, p.x(), p.y(), &at));
        return at;
    }

    // Pixels of the selection's background in what the view shows.
    int SelectedPixels() {
        const QImage shown = Shown();
        // The lowest byte of kSelectionBack becomes red, the next green and the third blue; any
        // higher byte is ignored.
        const QColor back(kSelectionBack & 0xFF, (kSelectionBack >> 8) & 0xFF,
                          (kSelectionBack >> 16) & 0xFF);
        int n = 0;
        // Counts only exact matches over the whole image, so zero means no selection background is
        // drawn anywhere.
        for (int y = 0; y < shown.height(); ++y) {
            for (int x = 0; x < shown.width(); ++x)
                n += shown.pixelColor(x, y) == back ? 1 : 0;
        }
        return n;
    }

    // For a 600 by 400 view this is (300,133), and Lower gives (200,266); the drag test asserts
    // that the two points fall on different paragraphs.
    QPoint Upper() const { return QPoint(view->width() / 2, view->height() / 3); }
    QPoint Lower() const { return QPoint(view->width() / 3, view->height() * 2 / 3); }
};

// Compares the record and the offset only; any other fields of the position are not looked at.
bool SamePosition(DocumentPosition a, DocumentPosition b) {
    return a.record == b.record && a.offset == b.offset;
}

TEST_F(SelectionWindowTest, ADragSelectsFromThePressToThePointerWithoutPaging) {
    // Saved so that paging caused by the press and release can be detected afterwards.
    const uint16_t top = gApp.mainView->topRow;
    ASSERT_EQ(SelectedPixels(), 0);
    const DocumentPosition from = At(Upper());
    const DocumentPosition to = At(Lower());
    // A precondition of the layout, not part of what is tested: the range must span records for
    // the to and from checks to mean anything.
    ASSERT_LT(from.record, to.record) << "the points lie on different paragraphs";
    Drag(Upper(), Lower());
    ASSERT_TRUE(gApp.mainView->hasSelection);
    EXPECT_TRUE(SamePosition(Selection().from, from));
    EXPECT_TRUE(SamePosition(Selection().to, to));
    EXPECT_EQ(gApp.mainView->topRow, top) << "a drag is no tap";
    EXPECT_GT(SelectedPixels(), 0) << "drawn in the selection's colours";

    // Dragged back up past the press: the same range, the other way round.
    Drag(Lower(), Upper());
    EXPECT_TRUE(SamePosition(Selection().from, from));
    EXPECT_TRUE(SamePosition(Selection().to, to));
}

TEST_F(SelectionWindowTest, ADragBelowTheViewScrollsIt) {
    const uint16_t top = gApp.mainView->topRow;
    Send(QEvent::MouseButtonPress, Upper());
    // Five moves 20 px below the bottom edge while the button is held; by the last of them the
    // view must have scrolled.
    for (int i = 0; i < 5; ++i)
        Send(QEvent::MouseMove, QPoint(view->width() / 2, view->height() + 20));
    EXPECT_GT(gApp.mainView->topRow, top);
    Send(QEvent::MouseButtonRelease, QPoint(view->width() / 2, view->height() + 20));
    EXPECT_TRUE(gApp.mainView->hasSelection);
}

TEST_F(SelectionWindowTest, DoubleClickSelectsAWordAndTripleClickAParagraph) {
    const DocumentPosition at = At(Lower());
    QTest::mouseDClick(view, Qt::LeftButton, {}, Lower());
    ASSERT_TRUE(gApp.mainView->hasSelection);
    DocumentRecord record{};
    ASSERT_TRUE(FindRecord(gApp.mainView->document, at.record, &record));
    uint32_t lo = 0;
    uint32_t hi = 0;
    // Gives the selection's stored byte span [lo, hi) inside this record, from the record's length
    // and IsHebrewRun of its attribute.
    ASSERT_TRUE(StoredBytesInRange(Selection(), at.record, record.textLength,
                                   IsHebrewRun(record.attribute), &lo, &hi));
    EXPECT_LT(lo, hi);
    EXPECT_LE(lo, at.offset);
    EXPECT_GE(hi, at.offset);
    // The span must contain no space and be bounded by a space or by the record's ends, which
    // makes it exactly one word.
    for (uint32_t i = lo; i < hi; ++i)
        EXPECT_NE(record.text[i], ' ') << "one word, no spaces";
    EXPECT_TRUE(lo == 0 || record.text[lo - 1] == ' ') << "the whole word";
    EXPECT_TRUE(hi == record.textLength || record.text[hi] == ' ');

    // A third click soon after: the paragraph.
    Send(QEvent::MouseButtonPress, Lower());
    Send(QEvent::MouseButtonRelease, Lower());
    EXPECT_TRUE(SamePosition(Selection().from, ReadingStart(gApp.mainView->document, at.record)));
    EXPECT_TRUE(SamePosition(Selection().to, ReadingEnd(gApp.mainView->document, at.record)));
}

TEST_F(SelectionWindowTest, ShiftClickExtendsAndEscapeClears) {
    const QPoint start(view->width() / 2, view->height() / 4);
    Drag(start, Upper());
    const DocumentPosition from = Selection().from;
    // With Shift held the press keeps the earlier start and moves only the end to the pointer.
    Send(QEvent::MouseButtonPress, Lower(), Qt::ShiftModifier);
    Send(QEvent::MouseButtonRelease, Lower(), Qt::ShiftModifier);
    EXPECT_TRUE(SamePosition(Selection().from, from)) << "the start stays";
    EXPECT_TRUE(SamePosition(Selection().to, At(Lower())));

    // Shift with the arrow keys extends by a line.
    const uint16_t before = Selection().to.record;
    // Down then Up must bring the end back to the same record, so the two keys undo each other.
    QTest::keyClick(view, Qt::Key_Down, Qt::ShiftModifier);
    EXPECT_GT(Selection().to.record, before);
    QTest::keyClick(view, Qt::Key_Up, Qt::ShiftModifier);
    EXPECT_EQ(Selection().to.record, before);

    QTest::keyClick(view, Qt::Key_Escape);
    EXPECT_FALSE(gApp.mainView->hasSelection);
    EXPECT_EQ(SelectedPixels(), 0);
}

TEST_F(SelectionWindowTest, CtrlASelectsTheLessonAndCtrlCCopiesItWithItsReference) {
    QTest::keyClick(view, Qt::Key_A, Qt::ControlModifier);
    ASSERT_TRUE(gApp.mainView->hasSelection);
    // Index of the final record, so the selection is checked to run from the reading start of
    // record 0 to the reading end of this one.
    const uint16_t last = static_cast<uint16_t>(RecordCount(gApp.mainView->document) - 1);
    EXPECT_TRUE(SamePosition(Selection().from, ReadingStart(gApp.mainView->document, 0)));
    EXPECT_TRUE(SamePosition(Selection().to, ReadingEnd(gApp.mainView->document, last)));
    QTest::keyClick(view, Qt::Key_C, Qt::ControlModifier);
    const QString text = QApplication::clipboard()->text();
    // The copied text must end with the reference on its own line after the selected text.
    EXPECT_TRUE(text.endsWith(QString::fromUtf16(u"\n\u2014 Psalm 66:1\u201320\n")))
        << text.right(40).toStdString();
    EXPECT_FALSE(text.contains(QStringLiteral("Psalm 66\n"))) << "the heading is left out";
}

TEST_F(SelectionWindowTest, AClickStillPagesAndLetsGoOfTheSelection) {
    Drag(Upper(), Lower());
    ASSERT_TRUE(gApp.mainView->hasSelection);
    const uint16_t top = gApp.mainView->topRow;
    // (5, height-5) lies in the lower half, so a click there pages down and also drops the
    // selection.
    QTest::mouseClick(view, Qt::LeftButton, {}, QPoint(5, view->height() - 5));
    EXPECT_GT(gApp.mainView->topRow, top) << "the lower half pages down";
    EXPECT_FALSE(gApp.mainView->hasSelection);
}

TEST_F(SelectionWindowTest, TheSelectionSurvivesAResize) {
    Drag(Upper(), Lower());
    const DocumentRange before = Selection();
    window->resize(window->width() + 120, window->height() + 60);
    // The wait and the event processing let the resize and the new layout finish before the
    // selection is read back and drawn.
    QTest::qWait(50);
    QApplication::processEvents();
    ASSERT_TRUE(gApp.mainView->hasSelection);
    EXPECT_TRUE(SamePosition(Selection().from, before.from));
    EXPECT_TRUE(SamePosition(Selection().to, before.to));
    EXPECT_GT(SelectedPixels(), 0);
    // A new lesson drops it.
    QTest::keyClick(view, Qt::Key_Right);
    EXPECT_FALSE(gApp.mainView->hasSelection);
}

}  // namespace
}  // namespace tav::test
