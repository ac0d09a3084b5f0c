// Searching in the reader window offscreen, as a user does it: Alt+F3
// opens the search dialog, taps on the keyboard picture build the pattern,
// OK finds, scrolls to and highlights the match with the title banner, F3
// goes on to the next, and the pattern is in the registry file after the
// way out that `tavrelon --quit` takes.
#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QDialog>
#include <QDialogButtonBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <memory>
#include <string>

#include "app/almanac_setup.h"
#include "fakes/fake_shell.h"
#include "platform/file_io.h"
#include "platform/file_registry.h"
#include "platform/messages.h"
#include "platform/platform.h"
#include "qt/qt_dialog_host.h"
#include "qt/reader_window.h"
#include "qt/results_pane.h"
#include "qt/start_reader.h"
#include "search/match_list.h"
#include "search/matcher.h"
#include "search/search_keyboard.h"
#include "state/app_state.h"
#include "store/display_text.h"
#include "view/text_view.h"

namespace tav::test {
namespace {

class SearchWindowTest : public ::testing::Test {
  protected:
    QTemporaryDir dir;
    FakeShell shell;
    FileRegistry registry;
    qt::QtDialogHost dialogs;
    std::unique_ptr<qt::ReaderWindow> window;

    void SetUp() override {
        ResetPlatform();
        std::string message;
        ASSERT_EQ(InstallAlmanac(nullptr, EmbeddedAlmanac(), &message), 0) << message;
        ASSERT_TRUE(dir.isValid());
        ASSERT_EQ(registry.Open(RegistryPath()), 0);
        gPlatform.shell = &shell;
        gPlatform.registry = &registry;
        gPlatform.dialogs = &dialogs;
        window = StartReaderWindow(u"", QSize(320, 480));
        ASSERT_NE(window, nullptr);
    }

    void TearDown() override {
        if (window != nullptr)
            window->DestroyWindow(window->handle());
        window.reset();
        ReleaseAlmanac();
        ReleaseConversionBuffer(&gConversion);
        ResetPlatform();
    }

    std::string RegistryPath() const { return (dir.path() + "/registry.reg").toStdString(); }

    // The highlighted bytes of the MainView, as stored.
    static std::string Highlighted() {
        const TextView* view = gApp.mainView;
        return std::string(reinterpret_cast<const char*>(view->document) + view->highlightStart,
                           view->highlightEnd - view->highlightStart);
    }

    // Whether the line at the top of the view (or, with the view scrolled as
    // far as it goes, a line below it) holds the highlight.
    static bool HighlightAtTheTop() {
        const TextView* view = gApp.mainView;
        uint32_t rows = 0;
        for (const LineEntry* line = view->lines; line->attribute != 0; ++line) {
            if (line->start <= view->highlightStart &&
                view->highlightStart <= uint32_t{line->start} + line->length)
                return rows == view->topRow || view->topRow == view->lastTopRow;
            rows += (line->attribute & 0x80) != 0 ? 2 : 1;
        }
        return false;
    }

    // Yellow pixels in the lowest `band` rows of the view: the title banner.
    bool BannerShown(int band) {
        const QImage shown = window->view()->grab().toImage();
        for (int y = shown.height() - band; y < shown.height(); ++y)
            for (int x = 0; x < shown.width(); ++x)
                if (shown.pixelColor(x, y) == QColor(Qt::yellow))
                    return true;
        return false;
    }
};

QString Stripped(QString text) {
    text.remove(QChar(0x202D));
    text.remove(QChar(0x202C));
    return text;
}

TEST_F(SearchWindowTest, KeysOnThePictureBuildThePatternAndOkFindsIt) {
    const uint16_t shownBefore = gApp.lesson;
    QString typed;
    int textLeft = -1;
    int editWidth = 0;
    QTimer::singleShot(0, [&] {
        QTest::qWait(20);
        QDialog* dialog = dialogs.ActiveDialog();
        ASSERT_NE(dialog, nullptr);
        EXPECT_EQ(dialog->windowTitle(), "Tavrelon");
        QLabel* picture = nullptr;
        for (QLabel* label : dialog->findChildren<QLabel*>())
            if (!label->pixmap().isNull())
                picture = label;
        ASSERT_NE(picture, nullptr);
        EXPECT_EQ(picture->pixmap().size(), QSize(kKeyboardWidth, kKeyboardHeight));
        // Yod, he, vav, he: the Name as it is read.
        for (int32_t key : {10, 5, 6, 5}) {
            const int32_t row = (key - 1) / kKeysPerRow;
            const int32_t column = (row + 1) * kKeysPerRow - key;
            const QPoint at = picture->geometry().topLeft() +
                              QPoint(column * kKeyWidth + 8, row * kKeyHeight + 12);
            QTest::mouseClick(picture->parentWidget(), Qt::LeftButton, {}, at);
        }
        auto* edit = dialog->findChild<QLineEdit*>();
        ASSERT_NE(edit, nullptr);
        typed = Stripped(edit->text());
        // The box is right-aligned: its text stands in its right half.
        const QImage grabbed = edit->grab().toImage();
        editWidth = grabbed.width();
        for (int x = 4; x < grabbed.width() - 4 && textLeft < 0; ++x)
            for (int y = 4; y < grabbed.height() - 4; ++y)
                if (grabbed.pixelColor(x, y).lightness() < 100) {
                    textLeft = x;
                    break;
                }
        auto* buttons = dialog->findChild<QDialogButtonBox*>();
        ASSERT_NE(buttons, nullptr);
        QTest::mouseClick(buttons->button(QDialogButtonBox::Ok), Qt::LeftButton);
    });
    QTest::keyClick(window->view(), Qt::Key_F3, Qt::AltModifier);
    EXPECT_EQ(dialogs.ActiveDialog(), nullptr) << "a find closes the dialog";

    // Tapped in reading order, the box holds them in reading order; the
    // pattern is in the display order Hebrew is stored in.
    EXPECT_EQ(typed, QString::fromUtf16(u"\u05D9\u05D4\u05D5\u05D4"));
    EXPECT_GT(textLeft, editWidth / 2);
    EXPECT_STREQ(reinterpret_cast<const char*>(gApp.searchPattern), "efej");
    EXPECT_TRUE(shell.boxes.empty()) << "found";
    EXPECT_EQ(Highlighted(), "efej");
    EXPECT_TRUE(HighlightAtTheTop());
    EXPECT_TRUE(BannerShown(40));
    if (gApp.lesson != shownBefore) {
        EXPECT_NE(gApp.appFlags & FlagManualLesson, 0u) << "a find elsewhere is a choice by hand";
    }
    const auto first = std::make_pair(gApp.lesson, gApp.mainView->highlightStart);

    // F3 goes on to the next one.
    QApplication::setActiveWindow(window.get());
    ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    QTest::keyClick(window->view(), Qt::Key_F3);
    EXPECT_EQ(Highlighted(), "efej");
    EXPECT_NE(std::make_pair(gApp.lesson, gApp.mainView->highlightStart), first);
    EXPECT_TRUE(HighlightAtTheTop());
    EXPECT_TRUE(BannerShown(40));

    // The way out of --quit: the pattern is written to the file.
    window->RequestQuit();
    ASSERT_TRUE(window->destroyed());
    std::string file;
    int error = 0;
    ASSERT_EQ(ReadWholeFile(RegistryPath(), 1 << 20, &file, &error), kFileOk);
    EXPECT_NE(file.find("\"SearchString\"=hex:65,66,65,6a,00"), std::string::npos) << file;
}

// A word typed on the keyboard or pasted goes into the box as it is read,
// with no marks around it, and is found; copying the box gives it back.
TEST_F(SearchWindowTest, AWordTypedOrPastedInReadingOrderIsFound) {
    const QString word = QString::fromUtf16(u"\u05D0\u05DC\u05D4\u05D9\u05DD");
    for (const bool paste : {false, true}) {
        SCOPED_TRACE(paste ? "pasted" : "typed");
        QString shown;
        QString copied;
        QTimer::singleShot(0, [&] {
            QTest::qWait(20);
            QDialog* dialog = dialogs.ActiveDialog();
            ASSERT_NE(dialog, nullptr);
            auto* edit = dialog->findChild<QLineEdit*>();
            ASSERT_NE(edit, nullptr);
            EXPECT_FALSE(edit->accessibleName().isEmpty());
            edit->selectAll();
            if (paste) {
                QApplication::clipboard()->setText(word);
                QTest::keyClick(edit, Qt::Key_V, Qt::ControlModifier);
            } else {
                // As a Hebrew keyboard layout sends them: keys with no Latin
                // key code, carrying their letter.
                for (const QChar letter : word) {
                    QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier,
                                    QString(letter));
                    QApplication::sendEvent(edit, &press);
                    QKeyEvent release(QEvent::KeyRelease, Qt::Key_unknown, Qt::NoModifier,
                                      QString(letter));
                    QApplication::sendEvent(edit, &release);
                }
            }
            shown = edit->text();
            edit->selectAll();
            QTest::keyClick(edit, Qt::Key_C, Qt::ControlModifier);
            copied = QApplication::clipboard()->text();
            auto* buttons = dialog->findChild<QDialogButtonBox*>();
            ASSERT_NE(buttons, nullptr);
            QTest::mouseClick(buttons->button(QDialogButtonBox::Ok), Qt::LeftButton);
        });
        // The Search command, as its menu item runs it.
        window->action(kCmdSearch)->trigger();
        EXPECT_EQ(dialogs.ActiveDialog(), nullptr) << "a find closes the dialog";
        EXPECT_EQ(shown, word);
        EXPECT_EQ(copied, word);
        EXPECT_TRUE(shell.boxes.empty()) << "found";
        // Stored in display order: final mem, yod, he, lamed, alef.
        EXPECT_EQ(Highlighted(), "njema");
        EXPECT_EQ(gApp.searchScript, PatternScript::kHebrew);
    }
}

// The dialog by keyboard: the edit box has the focus, Tab reaches the
// keyboard picture, whose arrows and Space type its letters, Escape leaves
// the pattern as it was, and Enter searches.
TEST_F(SearchWindowTest, TheSearchDialogByKeyboard) {
    const std::string before(reinterpret_cast<const char*>(gApp.searchPattern));
    QString typed;
    bool editFocused = false;
    bool pictureFocused = false;
    QTimer::singleShot(0, [&] {
        QTest::qWait(20);
        QDialog* dialog = dialogs.ActiveDialog();
        ASSERT_NE(dialog, nullptr);
        auto* edit = dialog->findChild<QLineEdit*>();
        ASSERT_NE(edit, nullptr);
        editFocused = QApplication::focusWidget() == edit;
        QTest::keyClick(edit, Qt::Key_Delete);  // the old pattern was selected
        QTest::keyClick(edit, Qt::Key_Tab);
        QWidget* picture = QApplication::focusWidget();
        pictureFocused = qobject_cast<QLabel*>(picture) != nullptr;
        if (!pictureFocused)
            return;
        // The mark starts on alef, the top row's right end; one to the left
        // is bet.
        QTest::keyClick(picture, Qt::Key_Space);
        QTest::keyClick(picture, Qt::Key_Left);
        QTest::keyClick(picture, Qt::Key_Space);
        typed = edit->text();
        QTest::keyClick(picture, Qt::Key_Escape);
    });
    window->action(kCmdSearch)->trigger();
    EXPECT_TRUE(editFocused);
    EXPECT_TRUE(pictureFocused) << "Tab reaches the keyboard";
    EXPECT_EQ(typed, QString::fromUtf16(u"\u05D0\u05D1"));
    EXPECT_EQ(dialogs.ActiveDialog(), nullptr) << "Escape closes";
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(gApp.searchPattern)), before)
        << "Escape keeps the pattern";

    // Enter searches: a word of the lesson shown is found and the dialog closes.
    QTimer::singleShot(0, [&] {
        QTest::qWait(20);
        QDialog* dialog = dialogs.ActiveDialog();
        ASSERT_NE(dialog, nullptr);
        auto* edit = dialog->findChild<QLineEdit*>();
        ASSERT_NE(edit, nullptr);
        edit->setText(QString::fromUtf16(u"\u05D0\u05DC\u05D4\u05D9\u05DD"));
        QTest::keyClick(edit, Qt::Key_Return);
    });
    window->action(kCmdSearch)->trigger();
    EXPECT_EQ(dialogs.ActiveDialog(), nullptr) << "a find closes the dialog";
    EXPECT_EQ(Highlighted(), "njema");
}

// The results list: the count, a click opening its lesson with the match
// highlighted and in view while the list keeps its place, Shift+F3 to the
// match before, and Escape taking the highlight and the banner away.
TEST_F(SearchWindowTest, TheResultsListOpensMatchesAndShiftF3GoesBack) {
    ASSERT_EQ(
        PatternFromReadingText(u"\u05D9\u05D4\u05D5\u05D4", gApp.searchPattern, &gApp.searchScript),
        kOk);
    // Room for the list beside the lesson.
    window->resize(900, 480);
    QApplication::setActiveWindow(window.get());
    ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    QTest::keyClick(window->view(), Qt::Key_F, Qt::ControlModifier | Qt::ShiftModifier);
    QTest::qWait(20);
    EXPECT_GT(window->view()->width(), 450) << "the lesson keeps most of the window";
    qt::ResultsPane* pane = window->results();
    ASSERT_NE(pane, nullptr);
    ASSERT_TRUE(pane->isVisible());
    EXPECT_FALSE(pane->list()->accessibleName().isEmpty());
    EXPECT_FALSE(pane->countLabel()->accessibleName().isEmpty());
    // As many as --search lists for it.
    EXPECT_EQ(pane->countLabel()->text(), "727 matches");
    QAbstractItemModel* model = pane->list()->model();
    ASSERT_EQ(model->rowCount(), 727);
    // A row reads with its lesson's title and its verse, the word in it.
    const QString row = model->index(3, 0).data().toString();
    EXPECT_TRUE(row.contains(QString::fromUtf16(u"\u05D9\u05D4\u05D5\u05D4"))) << row.toStdString();
    EXPECT_TRUE(row.contains(": ")) << row.toStdString();

    // A click on row 300 opens its match.
    pane->list()->scrollTo(model->index(300, 0));
    const QRect place = pane->list()->visualRect(model->index(300, 0));
    QTest::mouseClick(pane->list()->viewport(), Qt::LeftButton, {}, place.center());
    const Match chosen = gApp.searchResults.items[300];
    EXPECT_EQ(gApp.lesson, chosen.lesson);
    EXPECT_EQ(gApp.mainView->highlightStart, chosen.first);
    EXPECT_EQ(Highlighted(), "efej");
    EXPECT_TRUE(HighlightAtTheTop())
        << "view " << window->view()->width() << "x" << window->view()->height() << " top "
        << gApp.mainView->topRow << " last " << gApp.mainView->lastTopRow;
    EXPECT_TRUE(BannerShown(40));
    EXPECT_EQ(pane->list()->currentIndex().row(), 300) << "the list stays where it was";

    // Enter on the next row opens that one.
    QTest::keyClick(pane->list(), Qt::Key_Down);
    QTest::keyClick(pane->list(), Qt::Key_Return);
    const Match next = gApp.searchResults.items[301];
    EXPECT_EQ(gApp.lesson, next.lesson);
    EXPECT_EQ(gApp.mainView->highlightStart, next.first);

    // Shift+F3 twice: back to row 300, then row 299.
    for (const int expected : {300, 299}) {
        QTest::keyClick(window->view(), Qt::Key_F3, Qt::ShiftModifier);
        const Match& m = gApp.searchResults.items[expected];
        EXPECT_EQ(gApp.lesson, m.lesson) << expected;
        EXPECT_EQ(gApp.mainView->highlightStart, m.first) << expected;
    }
    EXPECT_TRUE(shell.boxes.empty());

    // Escape: no highlight, no banner.
    QTest::keyClick(window->view(), Qt::Key_Escape);
    EXPECT_EQ(gApp.mainView->highlightStart, 0);
    EXPECT_EQ(gApp.mainView->highlightEnd, 0);
    EXPECT_FALSE(BannerShown(40));
}

// A search from the dialog with the list open fills the list again for the
// new word; once the list is closed, a search leaves it closed.
TEST_F(SearchWindowTest, ANewSearchFromTheDialogFillsTheOpenListAgain) {
    ASSERT_EQ(
        PatternFromReadingText(u"\u05D9\u05D4\u05D5\u05D4", gApp.searchPattern, &gApp.searchScript),
        kOk);
    window->resize(900, 480);
    window->action(kCmdSearchResults)->trigger();
    qt::ResultsPane* pane = window->results();
    ASSERT_NE(pane, nullptr);
    ASSERT_EQ(pane->list()->model()->rowCount(), 727);
    const auto searchFor = [&](const char16_t* word) {
        QTimer::singleShot(0, [&, word] {
            QTest::qWait(20);
            QDialog* dialog = dialogs.ActiveDialog();
            ASSERT_NE(dialog, nullptr);
            auto* edit = dialog->findChild<QLineEdit*>();
            ASSERT_NE(edit, nullptr);
            edit->setText(QString::fromUtf16(word));
            QTest::keyClick(edit, Qt::Key_Return);
        });
        window->action(kCmdSearch)->trigger();
    };
    searchFor(u"\u05D0\u05DC\u05D4\u05D9\u05DD");
    EXPECT_EQ(dialogs.ActiveDialog(), nullptr) << "a find closes the dialog";
    ASSERT_TRUE(pane->isVisible());
    EXPECT_EQ(pane->list()->model()->rowCount(), static_cast<int>(gApp.searchResults.count));
    EXPECT_NE(gApp.searchResults.count, 727u);
    EXPECT_EQ(pane->countLabel()->text(), QString::number(gApp.searchResults.count) + " matches");

    const int listed = pane->list()->model()->rowCount();
    pane->close();
    searchFor(u"\u05D9\u05D4\u05D5\u05D4");
    EXPECT_TRUE(pane->isHidden()) << "a list the reader closed stays closed";
    EXPECT_EQ(pane->list()->model()->rowCount(), listed);
}

}  // namespace
}  // namespace tav::test
