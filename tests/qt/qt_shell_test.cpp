// The Qt shell hands web addresses to the desktop: caught here by a URL
// handler of our own instead of a browser. Its message boxes, answered from
// a timer inside their modal loops: the bookmark question with its answers
// named, and a box whose title bar shows its whole caption.
#include "qt/qt_shell.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QDesktopServices>
#include <QFontMetrics>
#include <QMessageBox>
#include <QObject>
#include <QTest>
#include <QTimer>
#include <QUrl>
#include <functional>

#include "bookmarks/bookmark_list.h"
#include "platform/platform.h"

namespace tav::qt {
namespace {

class UrlCatcher : public QObject {
    Q_OBJECT
  public:
    QList<QUrl> opened;
  public slots:
    void Open(const QUrl& url) { opened << url; }
};

TEST(QtShell, OpenWebPageHandsTheAddressToTheDesktop) {
    UrlCatcher catcher;
    QDesktopServices::setUrlHandler(QStringLiteral("https"), &catcher, "Open");
    QtShell shell;
    const char16_t address[] =
        u"https://www.example.org/cgi-bin/upgrade?p=arm/Kestrovan/Tavrelon&v=1.84b";
    EXPECT_TRUE(shell.OpenWebPage(0, address));
    // Not an address at all: refused without a box.
    EXPECT_FALSE(shell.OpenWebPage(0, u""));
    QDesktopServices::unsetUrlHandler(QStringLiteral("https"));
    ASSERT_EQ(catcher.opened.size(), 1);
    EXPECT_EQ(catcher.opened[0].toString(), QString::fromUtf16(address));
}

// Runs `act` on the message box once it is shown, from inside its modal
// loop; a box still open after 5 s is closed so that the test fails
// instead of hanging.
void WhenABoxShows(std::function<void(QMessageBox*)> act) {
    QTimer::singleShot(0, [act] {
        QMessageBox* box = nullptr;
        (void)QTest::qWaitFor(
            [&] {
                box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
                return box != nullptr && box->isVisible();
            },
            5000);
        act(box);
        if (box != nullptr && box->isVisible())
            box->done(0);
    });
}

QAbstractButton* ButtonNamed(QMessageBox* box, const QString& name) {
    for (QAbstractButton* b : box->buttons())
        if (b->text() == name)
            return b;
    return nullptr;
}

TEST(QtShell, RemoveBookmarkNamesItsAnswersAndEscapeKeeps) {
    QtShell shell;
    gPlatform.shell = &shell;
    const struct {
        const char* press;  // a button's name, or "Escape"
        bool removed;
        bool skipAfter;
    } cases[] = {
        {"Remove", true, false},
        {"Keep", false, false},
        {"Remove and don't ask again", true, true},
        {"Escape", false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.press);
        BookmarkList bookmarks{};
        AddBookmark(&bookmarks, 59);
        ASSERT_EQ(bookmarks.count, 1);
        bool skip = false;
        bool asked = false;
        WhenABoxShows([&](QMessageBox* box) {
            ASSERT_NE(box, nullptr) << "no question";
            asked = true;
            EXPECT_EQ(box->windowTitle(), "Bookmark");
            EXPECT_EQ(box->text(), "Remove Bookmark?");
            QStringList names;
            for (QAbstractButton* b : box->buttons())
                names << b->text();
            names.sort();
            EXPECT_EQ(names, QStringList({"Keep", "Remove", "Remove and don't ask again"}));
            EXPECT_FALSE(box->windowFlags() & Qt::WindowMinimizeButtonHint);
            EXPECT_FALSE(box->windowFlags() & Qt::WindowMaximizeButtonHint);
            if (QString(c.press) == "Escape") {
                QTest::keyClick(box, Qt::Key_Escape);
                return;
            }
            QAbstractButton* button = ButtonNamed(box, c.press);
            ASSERT_NE(button, nullptr);
            button->click();
        });
        ToggleBookmark(0, true, &bookmarks, 59, &skip);
        EXPECT_TRUE(asked);
        EXPECT_EQ(bookmarks.count, c.removed ? 0 : 1);
        EXPECT_EQ(skip, c.skipAfter);
        FreeBookmarks(&bookmarks);
    }
    gPlatform.shell = nullptr;
}

TEST(QtShell, AShortMessageLeavesRoomForItsWholeTitle) {
    QtShell shell;
    int width = 0;
    int titleWidth = 0;
    WhenABoxShows([&](QMessageBox* box) {
        ASSERT_NE(box, nullptr);
        QFont bold = box->font();
        bold.setBold(true);
        titleWidth = QFontMetrics(bold).horizontalAdvance(box->windowTitle());
        width = box->width();
        box->button(QMessageBox::Ok)->click();
    });
    EXPECT_EQ(shell.MessageBox(0, u"Not Found!", u"Tavrelon", kMbOk), kIdOk);
    // The title bar also holds the window manager's buttons: 100 pixels
    // beside the title leave room for them.
    EXPECT_GE(width, titleWidth + 100);
}

}  // namespace
}  // namespace tav::qt

#include "qt_shell_test.moc"
