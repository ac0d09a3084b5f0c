// Searching in the reader window offscreen, as a user does it: Alt+F3
// opens the search dialog, taps on the keyboard picture build the pattern,
// OK finds, scrolls to and highlights the match with the title banner, F3
// goes on to the next, and the pattern is in the registry file after the
// way out that `tavrelon --quit` takes.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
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
#include "platform/platform.h"
#include "qt/qt_dialog_host.h"
#include "qt/reader_window.h"
#include "qt/start_reader.h"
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

    // Tapped in reading order, the letters stand in display order.
    EXPECT_EQ(typed, QString::fromUtf16(u"\u05D4\u05D5\u05D4\u05D9"));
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

}  // namespace
}  // namespace tav::test
