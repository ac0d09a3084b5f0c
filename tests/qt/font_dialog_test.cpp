// The first start, the Choose Font dialog and the About box as a user meets
// them in the Qt reader, offscreen: the reader started as RunReader starts
// it on an empty settings file, the modal dialogs driven from a timer
// through their widgets, and the settings file after the reader's end.
// Every wait has a time limit, and a dialog left open is closed by a
// watchdog, so a test fails instead of hanging.
#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFile>
#include <QFontDatabase>
#include <QGlyphRun>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QRawFont>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextLayout>
#include <QTimer>
#include <functional>
#include <memory>
#include <string>

#include "app/about_box.h"
#include "app/almanac_setup.h"
#include "app/font_dialog.h"
#include "app/main_view.h"
#include "app/startup.h"
#include "fakes/fake_shell.h"
#include "platform/file_registry.h"
#include "platform/messages.h"
#include "platform/platform.h"
#include "qt/qt_dialog_host.h"
#include "qt/reader_window.h"
#include "qt/start_reader.h"
#include "state/app_state.h"
#include "store/display_text.h"
#include "view/text_view.h"

namespace tav::test {
namespace {

bool HasCulmus() {
    return QFontDatabase::families().contains(QStringLiteral("Miriam CLM"));
}

class QtDialogsTest : public ::testing::Test {
  protected:
    QTemporaryDir dir;
    FileRegistry registry;
    FakeShell shell;
    qt::QtDialogHost dialogs;
    std::unique_ptr<qt::ReaderWindow> window;
    QTimer watchdog;

    void SetUp() override {
        ResetPlatform();
        ASSERT_TRUE(dir.isValid());
        std::string message;
        ASSERT_EQ(InstallAlmanac(nullptr, EmbeddedAlmanac(), &message), 0) << message;
        registry.Open(RegistryPath());
        gPlatform.registry = &registry;
        gPlatform.shell = &shell;
        gPlatform.dialogs = &dialogs;
        // A dialog still open after 20 s is cancelled: the test then fails
        // on what it expected instead of hanging.
        watchdog.setSingleShot(true);
        watchdog.setInterval(20000);
        QObject::connect(&watchdog, &QTimer::timeout, [this] {
            if (QDialog* d = dialogs.ActiveDialog())
                d->reject();
        });
    }

    void TearDown() override {
        watchdog.stop();
        if (window != nullptr) {
            window->DestroyWindow(window->handle());
            FinishQuit();
            window.reset();
        }
        ReleaseAlmanac();
        ReleaseConversionBuffer(&gConversion);
        ResetPlatform();
    }

    // The reader's end asks the event loop to quit, and once asked every
    // modal loop of the process returns at once. Here the request runs its
    // course in a loop of its own, as in the reader, so that the next
    // test's dialogs run again.
    static void FinishQuit() {
        QTimer stop;
        stop.setSingleShot(true);
        QObject::connect(&stop, &QTimer::timeout, [] { QCoreApplication::exit(0); });
        stop.start(0);
        QCoreApplication::exec();
    }

    std::string RegistryPath() const {
        return dir.filePath(QStringLiteral("registry.reg")).toStdString();
    }
    std::string RegistryText() const {
        QFile file(dir.filePath(QStringLiteral("registry.reg")));
        return file.open(QIODevice::ReadOnly) ? file.readAll().toStdString() : std::string();
    }

    // Starts the reader as RunReader does, as far as the shown window.
    void StartReader() { window = StartReaderWindow(u""); }

    // Runs `act` on the dialog once it is shown, from inside its modal loop;
    // `act` receives nullptr when no dialog came within 5 s.
    void WhenADialogRuns(std::function<void(QDialog*)> act) {
        watchdog.start();
        QTimer::singleShot(0, [this, act] {
            QDialog* shown = nullptr;
            const bool came = QTest::qWaitFor(
                [&] {
                    shown = dialogs.ActiveDialog();
                    return shown != nullptr && shown->isVisible();
                },
                5000);
            QTest::qWait(50);  // the focus notification and the first preview
            act(came ? shown : nullptr);
        });
    }

    static void Pick(QComboBox* box, const QString& text) {
        const int index = box->findText(text);
        ASSERT_GE(index, 0) << text.toStdString();
        box->setCurrentIndex(index);
        emit box->activated(index);
    }
    static void Pick(QListWidget* list, const QString& text) {
        const QList<QListWidgetItem*> found = list->findItems(text, Qt::MatchExactly);
        ASSERT_EQ(found.size(), 1) << text.toStdString();
        list->setCurrentItem(found[0]);
    }
    static void Press(QDialog* dialog, QDialogButtonBox::StandardButton which) {
        auto* box = dialog->findChild<QDialogButtonBox*>();
        ASSERT_NE(box, nullptr);
        ASSERT_NE(box->button(which), nullptr);
        box->button(which)->click();
    }
};

TEST_F(QtDialogsTest, AFirstStartAsksForAFaceAndTheReaderKeepsIt) {
    if (!HasCulmus())
        GTEST_SKIP() << "the Culmus fonts are not installed";
    StartReader();
    ASSERT_NE(gApp.mainView, nullptr);
    ASSERT_EQ(gApp.font.faceName[0], 0) << "an empty settings file: no face yet";
    const QImage before = window->view()->grab().toImage();

    bool asked = false;
    QString sampleShown;
    int faceFieldHeight = 0;
    int faceFieldHint = 0;
    WhenADialogRuns([&](QDialog* dialog) {
        ASSERT_NE(dialog, nullptr) << "no font dialog";
        asked = true;
        EXPECT_EQ(dialog->windowTitle(), "Choose Font");
        EXPECT_EQ(dialog->parentWidget(), window.get()) << "owned by the main window";
        auto* faces = dialog->findChild<QComboBox*>();
        auto* sizes = dialog->findChild<QListWidget*>();
        ASSERT_NE(faces, nullptr);
        ASSERT_NE(sizes, nullptr);
        faceFieldHeight = faces->height();
        faceFieldHint = faces->sizeHint().height();
        Pick(faces, QStringLiteral("Miriam CLM"));
        Pick(sizes, QStringLiteral("20"));
        if (auto* sample = dialog->findChild<QPlainTextEdit*>())
            sampleShown = sample->toPlainText();
        Press(dialog, QDialogButtonBox::Ok);
    });
    AskForFontAtFirstStart(window->handle());
    QApplication::processEvents();
    ASSERT_TRUE(asked);
    EXPECT_EQ(faceFieldHeight, faceFieldHint) << "the face field is no taller than a field";
    EXPECT_TRUE(sampleShown.contains(QChar(0x05EA))) << "the letters at 1488";

    // The lesson is laid out again in the chosen face and size.
    EXPECT_EQ(std::u16string(gApp.font.faceName), u"Miriam CLM");
    EXPECT_EQ(std::u16string(gApp.mainView->font.faceName), u"Miriam CLM");
    EXPECT_EQ(gApp.mainView->font.height, 20);
    EXPECT_NE(window->view()->grab().toImage(), before);

    // What `tavrelon --quit` does; the settings file then holds the choice.
    window->RequestQuit();
    const std::string saved = RegistryText();
    for (const char* value : {"\"FontName\"=\"Miriam CLM\"", "\"FontSize\"=dword:00000014",
                              "\"FontAsciiBase\"=dword:000005d0"})
        EXPECT_NE(saved.find(value), std::string::npos) << value << " in\n" << saved;
}

TEST_F(QtDialogsTest, AQuitWhileTheFirstStartAsksEndsTheReaderWithoutAFace) {
    StartReader();
    bool asked = false;
    WhenADialogRuns([&](QDialog* dialog) {
        ASSERT_NE(dialog, nullptr);
        asked = true;
        window->RequestQuit();  // --quit, a signal or the session's end
    });
    AskForFontAtFirstStart(window->handle());
    EXPECT_TRUE(asked);
    EXPECT_TRUE(window->destroyed());
    EXPECT_EQ(gApp.mainView, nullptr);
    EXPECT_EQ(dialogs.ActiveDialog(), nullptr);
    const std::string saved = RegistryText();
    EXPECT_NE(saved.find("\"Lesson\""), std::string::npos) << saved;
    EXPECT_EQ(saved.find("\"FontName\""), std::string::npos) << "the next start asks again";
}

TEST_F(QtDialogsTest, TheSampleReadsInOrderAndTheAboutBoxShowsItsTextsWhole) {
    FontSpec edited{};
    CopyFaceName(edited.faceName, u"DejaVu Sans");
    edited.asciiBase = 1488;
    qreal lastLetterX = -1;
    qreal firstLetterX = -1;
    WhenADialogRuns([&](QDialog* dialog) {
        ASSERT_NE(dialog, nullptr);
        auto* edit = dialog->findChild<QPlainTextEdit*>();
        ASSERT_NE(edit, nullptr);
        const QTextBlock block = edit->document()->firstBlock();
        ASSERT_NE(block.layout(), nullptr);
        ASSERT_GT(block.layout()->lineCount(), 0);
        // Where the glyphs of U+05EA and U+05D0 stand on the line.
        for (const QGlyphRun& run : block.layout()->lineAt(0).glyphRuns()) {
            const QRawFont font = run.rawFont();
            const quint32 tav = font.glyphIndexesForString(QString(QChar(0x05EA))).value(0);
            const quint32 alef = font.glyphIndexesForString(QString(QChar(0x05D0))).value(0);
            const QList<quint32> glyphs = run.glyphIndexes();
            const QList<QPointF> at = run.positions();
            for (qsizetype i = 0; i < glyphs.size(); ++i) {
                if (glyphs[i] == tav)
                    lastLetterX = at[i].x();
                else if (glyphs[i] == alef)
                    firstLetterX = at[i].x();
            }
        }
        Press(dialog, QDialogButtonBox::Cancel);
    });
    EXPECT_EQ(RunFontDialog(0, &edited), kIdCancel);
    // Stored last letter first, as Hebrew in display order is: the
    // right-aligned sample shows U+05EA at the left and U+05D0 at the right,
    // so it reads from alef on.
    ASSERT_GE(lastLetterX, 0);
    ASSERT_GE(firstLetterX, 0);
    EXPECT_LT(lastLetterX, firstLetterX);

    bool opened = false;
    WhenADialogRuns([&](QDialog* dialog) {
        ASSERT_NE(dialog, nullptr);
        opened = true;
        const AboutBoxState* state = AboutBoxOf(reinterpret_cast<WindowHandle>(dialog));
        ASSERT_NE(state, nullptr);
        EXPECT_NE(state->linkFont, 0u);
        EXPECT_EQ(dialog->windowTitle(), "Tavrelon");
        QStringList labels;
        for (QLabel* label : dialog->findChildren<QLabel*>()) {
            if (label->text().isEmpty()) {
                EXPECT_EQ(label->pixmap().size(), QSize(53, 67)) << "the About picture";
                continue;
            }
            labels << label->text();
            EXPECT_GE(label->width(), label->sizeHint().width())
                << label->text().toStdString() << " is cut";
        }
        EXPECT_TRUE(labels.contains(QStringLiteral("Version 1.84b")));
        QAbstractButton* link = nullptr;
        for (QAbstractButton* b : dialog->findChildren<QAbstractButton*>())
            if (b->text() == QStringLiteral("www.example.org"))
                link = b;
        ASSERT_NE(link, nullptr);
        EXPECT_TRUE(link->font().underline());
        EXPECT_EQ(link->font().weight(), QFont::ExtraBold);
        EXPECT_GE(link->width(), QFontMetrics(link->font()).horizontalAdvance(link->text()))
            << "sized to its text";
        Press(dialog, QDialogButtonBox::Ok);
        EXPECT_EQ(state->linkFont, 0u) << "deleted on closing";
    });
    EXPECT_EQ(ShowAboutBox(0), kIdOk);
    EXPECT_TRUE(opened);
}

// A new user at the first start, with the keyboard only: the size field
// shows the size being read, Tab walks the controls from the face to the
// buttons and round again without ever typing into the sample, and Escape
// leaves.
TEST_F(QtDialogsTest, TheFontDialogByKeyboard) {
    StartReader();
    ASSERT_NE(gApp.mainView, nullptr);
    const QString readingSize = QString::number(DesktopCellHeight(gApp.mainView));
    ASSERT_NE(readingSize, "0");
    QStringList visited;
    QString sampleBefore;
    QString sampleAfter;
    bool sampleReadOnly = false;
    QString sizeField;
    QString sizeSelected;
    WhenADialogRuns([&](QDialog* dialog) {
        ASSERT_NE(dialog, nullptr) << "no font dialog";
        auto* faces = dialog->findChild<QComboBox*>();
        auto* sizes = dialog->findChild<QListWidget*>();
        auto* sample = dialog->findChild<QPlainTextEdit*>();
        auto* field = dialog->findChild<QLineEdit*>();
        ASSERT_NE(faces, nullptr);
        ASSERT_NE(sizes, nullptr);
        ASSERT_NE(sample, nullptr);
        ASSERT_NE(field, nullptr);
        sizeField = field->text();
        sizeSelected = sizes->currentItem() != nullptr ? sizes->currentItem()->text() : "";
        sampleReadOnly = sample->isReadOnly();
        sampleBefore = sample->toPlainText();
        // What has the focus, by what it is.
        const auto name = [&](const QWidget* w) -> QString {
            if (w == faces)
                return "face";
            if (w == sizes || w == field)
                return "size";
            if (w == sample)
                return "sample";
            if (const auto* radio = qobject_cast<const QRadioButton*>(w))
                return "base " + radio->text();
            if (const auto* button = qobject_cast<const QPushButton*>(w))
                return button->text().remove('&');
            return w != nullptr ? w->metaObject()->className() : "none";
        };
        visited << name(QApplication::focusWidget());
        for (int i = 0; i < 12; ++i) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            visited << name(QApplication::focusWidget());
        }
        QTest::keyClick(sample, Qt::Key_X);
        sampleAfter = sample->toPlainText();
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    });
    AskForFontAtFirstStart(window->handle());
    ASSERT_FALSE(visited.isEmpty());
    EXPECT_TRUE(sizeField.contains(readingSize)) << sizeField.toStdString();
    EXPECT_EQ(sizeSelected, readingSize);
    EXPECT_TRUE(sampleReadOnly);
    EXPECT_EQ(sampleAfter, sampleBefore) << "neither Tab nor a letter reaches the sample's text";
    EXPECT_FALSE(sampleAfter.contains('\t'));

    // Each control once, in the order they stand: the face, the letter
    // base, the size, the sample, then the buttons, and round again.
    QStringList order;
    for (const QString& v : visited)
        if (order.isEmpty() || order.back() != v)
            order << v;
    const qsizetype face = order.indexOf("face");
    ASSERT_EQ(face, 0) << order.join(", ").toStdString();
    // Whichever of its radio buttons Tab stops on.
    const qsizetype base = order.indexOf(QRegularExpression("base .*"));
    const qsizetype size = order.indexOf("size");
    const qsizetype sample = order.indexOf("sample");
    const qsizetype ok = order.indexOf("OK");
    const qsizetype cancel = order.indexOf("Cancel");
    EXPECT_TRUE(face < base && base < size && size < sample && sample < ok && ok < cancel)
        << order.join(", ").toStdString();
    EXPECT_EQ(order.lastIndexOf("face"), cancel + 1) << "Tab comes round to the face";
    EXPECT_EQ(gApp.font.faceName[0], 0) << "Escape chose nothing";
}

}  // namespace
}  // namespace tav::test
