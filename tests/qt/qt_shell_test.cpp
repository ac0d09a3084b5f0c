// The Qt shell hands web addresses to the desktop: caught here by a URL
// handler of our own instead of a browser.
#include "qt/qt_shell.h"

#include <gtest/gtest.h>

#include <QDesktopServices>
#include <QObject>
#include <QUrl>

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

}  // namespace
}  // namespace tav::qt

#include "qt_shell_test.moc"
