// What a screen reader is given of the reader's dialogs, asked through Qt's
// accessibility API offscreen: the search dialog's keyboard as one named
// button per key that types it when pressed, and no visible interface
// without a name in the search and About dialogs, a message box and the
// search results list.
#include <gtest/gtest.h>

#include <QAccessible>
#include <QApplication>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QTest>
#include <QTimer>
#include <functional>
#include <string>
#include <vector>

#include "app/search_dialog.h"
#include "platform/messages.h"
#include "qt/accessible_walk.h"
#include "qt/qt_dialog_host.h"
#include "qt/qt_shell.h"
#include "qt/reader_fixture.h"
#include "qt/results_pane.h"
#include "search/matcher.h"
#include "search/search_keyboard.h"
#include "state/app_state.h"

namespace tav::test {
namespace {

class DialogAccessibilityTest : public ReaderWindowTest {
  protected:
    qt::QtDialogHost dialogs;

    void SetUp() override {
        ReaderWindowTest::SetUp();
        gPlatform.dialogs = &dialogs;
        // An earlier test's window asked the application to quit when it
        // went; a loop of the application's own takes that request, which
        // would otherwise end the first dialog's loop at once.
        QTimer::singleShot(0, [] { QCoreApplication::exit(0); });
        QCoreApplication::exec();
    }

    // Runs command `command` and, once its dialog is up, `act` on it; a
    // dialog the test left open is cancelled, so a failing test cannot hang.
    void WithDialog(uint16_t command, const std::function<void(QDialog*)>& act) {
        bool ran = false;
        QTimer::singleShot(0, [&] {
            QTest::qWait(20);
            QDialog* dialog = dialogs.ActiveDialog();
            ASSERT_NE(dialog, nullptr);
            ran = true;
            act(dialog);
            if (dialogs.ActiveDialog() == dialog)
                dialog->reject();
        });
        window->action(command)->trigger();
        EXPECT_TRUE(ran);
    }

    static void ExpectAllNamed(QWidget* top, int atLeast) {
        int seen = 0;
        const std::vector<std::string> unnamed =
            UnnamedInterfaces(QAccessible::queryAccessibleInterface(top), &seen);
        EXPECT_TRUE(unnamed.empty()) << ::testing::PrintToString(unnamed);
        EXPECT_GE(seen, atLeast);
    }

    static QLabel* Keyboard(QDialog* dialog) {
        for (QLabel* label : dialog->findChildren<QLabel*>())
            if (!label->pixmap().isNull())
                return label;
        return nullptr;
    }
};

// Each key is a button named by its letter; pressing it types it as a tap
// does, and a point on the picture finds its key.
TEST_F(DialogAccessibilityTest, TheKeyboardIsAButtonPerKey) {
    Start();
    QString typed;
    WithDialog(kCmdSearch, [&](QDialog* dialog) {
        QLabel* picture = Keyboard(dialog);
        ASSERT_NE(picture, nullptr);
        QAccessibleInterface* keyboard = QAccessible::queryAccessibleInterface(picture);
        ASSERT_NE(keyboard, nullptr);
        EXPECT_EQ(keyboard->text(QAccessible::Name), QStringLiteral("Hebrew keyboard"));
        ASSERT_EQ(keyboard->childCount(), kLetterKeys + 1);
        QStringList names;
        for (int i = 0; i < keyboard->childCount(); ++i) {
            SCOPED_TRACE(i);
            QAccessibleInterface* key = keyboard->child(i);
            ASSERT_NE(key, nullptr);
            EXPECT_EQ(key->role(), QAccessible::Button);
            EXPECT_EQ(key->parent(), keyboard);
            EXPECT_EQ(keyboard->indexOfChild(key), i);
            names << key->text(QAccessible::Name);
            const QRect place = key->rect();
            ASSERT_TRUE(place.isValid());
            EXPECT_EQ(keyboard->childAt(place.center().x(), place.center().y()), key);
            ASSERT_NE(key->actionInterface(), nullptr);
            EXPECT_EQ(key->actionInterface()->actionNames(),
                      QStringList{QAccessibleActionInterface::pressAction()});
        }
        // The alphabet from alef, each final form after its letter, then the space bar.
        EXPECT_EQ(names.first(), QString(QChar(0x05D0)));
        EXPECT_EQ(names.at(10), QString(QChar(0x05DB)));  // kaf
        EXPECT_EQ(names.at(11), QString(QChar(0x05DA)));  // final kaf
        EXPECT_EQ(names.at(kLetterKeys - 1), QString(QChar(0x05EA)));
        EXPECT_EQ(names.last(), QStringLiteral("Space"));
        EXPECT_EQ(names.removeDuplicates(), 0);

        // Yod, he, vav, he and a space, pressed as a screen reader presses.
        auto* edit = dialog->findChild<QLineEdit*>();
        ASSERT_NE(edit, nullptr);
        edit->clear();
        for (const int i : {9, 4, 5, 4, kLetterKeys})
            keyboard->child(i)->actionInterface()->doAction(
                QAccessibleActionInterface::pressAction());
        typed = edit->text();
        typed.remove(QChar(0x202D));
        typed.remove(QChar(0x202C));

        ExpectAllNamed(dialog, kLetterKeys + 4);
    });
    EXPECT_EQ(typed, QString::fromUtf16(u"\u05D9\u05D4\u05D5\u05D4 "));
}

// Nothing visible in a dialog reaches a screen reader without a name.
TEST_F(DialogAccessibilityTest, EveryInterfaceOfTheDialogsIsNamed) {
    Start();
    WithDialog(kCmdAbout, [&](QDialog* dialog) { ExpectAllNamed(dialog, 4); });
    // The font dialog: its lists, size field and sample are named by their labels.
    WithDialog(kCmdFont, [&](QDialog* dialog) { ExpectAllNamed(dialog, 8); });

    // A message box with a question and three answers.
    qt::QtShell desktop;
    bool shown = false;
    QTimer::singleShot(0, [&] {
        QTest::qWait(20);
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        ASSERT_NE(box, nullptr);
        shown = true;
        ExpectAllNamed(box, 4);
        box->reject();
    });
    desktop.MessageBox(window->handle(), u"Remove Bookmark?", u"Tavrelon",
                       kMbYesNoCancel | kMbIconQuestion);
    EXPECT_TRUE(shown);

    // The search results beside the lesson, every row of the list included.
    ASSERT_EQ(
        PatternFromReadingText(u"\u05D9\u05D4\u05D5\u05D4", gApp.searchPattern, &gApp.searchScript),
        kOk);
    window->resize(900, 480);
    window->action(kCmdSearchResults)->trigger();
    QTest::qWait(20);
    ASSERT_NE(window->results(), nullptr);
    ASSERT_TRUE(window->results()->isVisible());
    ExpectAllNamed(window->results(), 700);
}

}  // namespace
}  // namespace tav::test
