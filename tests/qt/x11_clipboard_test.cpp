// Copy and Append under a real X server, read and written by another
// program: the reader window runs on an Xvfb of this test's own (on a
// display number the server picks free), and xclip plays the other program.
// Without Xvfb or xclip every test is skipped with the reason.
//
// Nothing waits without a limit: the server must announce itself within
// 10 s, every xclip run is ended after 10 s, and the server is ended with
// this process (and would end by itself if this process died).
#include <gtest/gtest.h>

#include <QApplication>
#include <QDeadlineTimer>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "qt/desktop_clipboard.h"
#include "qt/display_servers.h"

namespace tav::test {
namespace {

class X11ClipboardTest : public DesktopClipboardTest {
  protected:
    X11ClipboardTest() : DesktopClipboardTest("xclip") {}

    // Runs xclip on the clipboard selection with `args` (fed `input` when
    // given); returns what it printed.
    static QByteArray Xclip(QStringList args, const QByteArray& input = {}) {
        args.prepend(QStringLiteral("clipboard"));
        args.prepend(QStringLiteral("-selection"));
        return RunAnotherProgram(QStringLiteral("xclip"), args, input);
    }

    // Makes another program the clipboard's owner with `data` as `type`.
    // xclip takes the selection in a process of its own after it returned:
    // wait until that one answers.
    static void PutByAnotherProgram(const char* type, const QByteArray& data) {
        Xclip({"-t", type, "-i"}, data);
        const QDeadlineTimer deadline(10000);
        while (Xclip({"-t", type, "-o"}) != data && !deadline.hasExpired())
            QTest::qWait(20);
        ASSERT_EQ(Xclip({"-t", type, "-o"}), data);
    }

    static QByteArray ReadRichText(const char* type = "text/rtf") {
        return Xclip({"-t", type, "-o"});
    }
};

TEST_F(X11ClipboardTest, AnotherProgramReadsTheCopiedLesson) {
    Press(Qt::Key_C, Qt::ControlModifier);
    const QByteArray psalm66 = RtfOf(kTodaysLesson);
    EXPECT_EQ(ReadRichText(), psalm66);
    EXPECT_EQ(ReadRichText("application/rtf"), psalm66);
    const QByteArray targets = Xclip({"-t", "TARGETS", "-o"});
    EXPECT_TRUE(targets.contains("text/rtf")) << targets.toStdString();
    EXPECT_TRUE(targets.contains("application/rtf")) << targets.toStdString();
    EXPECT_FALSE(targets.contains("UTF8_STRING")) << "only Rich Text: " << targets.toStdString();
}

TEST_F(X11ClipboardTest, AppendTwiceGivesOneDocumentWithTwoLessons) {
    // Another program holds plain text: the first Append has no Rich Text
    // to add to and makes the lesson's own document.
    PutByAnotherProgram("UTF8_STRING", "another program's text");
    Press(Qt::Key_E, Qt::ControlModifier);
    const QByteArray psalm66 = RtfOf(kTodaysLesson);
    EXPECT_EQ(ReadRichText(), psalm66);
    Press(Qt::Key_Right);
    Press(Qt::Key_E, Qt::ControlModifier);
    const QByteArray both = ReadRichText();
    EXPECT_EQ(both, Appended(psalm66, RtfOf(kTodaysLesson + 1)));
    EXPECT_EQ(both.count("{\\rtf1"), 1) << "one document";
    EXPECT_EQ(both.count(kRtfSeparator), 1) << "two lessons";
}

TEST_F(X11ClipboardTest, AppendAddsToAnotherProgramsRichText) {
    PutByAnotherProgram("text/rtf", "{\\rtf1 theirs\\par}\r\n");
    Press(Qt::Key_E, Qt::ControlModifier);
    const QByteArray psalm66 = RtfOf(kTodaysLesson);
    EXPECT_EQ(ReadRichText(), "{\\rtf1 theirs\\par" + QByteArray(kRtfSeparator) +
                                  psalm66.mid(static_cast<qsizetype>(kRtfHeaderSize)));
}

}  // namespace
}  // namespace tav::test

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    if (GTEST_FLAG_GET(list_tests))
        return RUN_ALL_TESTS();  // listing the tests needs no server
    tav::test::OwnXServer server;
    if (!server.Start(&tav::test::gDesktopSkipReason)) {
        std::fprintf(stderr, "x11 clipboard tests skipped: %s\n",
                     tav::test::gDesktopSkipReason.c_str());
        return RUN_ALL_TESTS();
    }
    qputenv("DISPLAY", server.display.c_str());
    qputenv("QT_QPA_PLATFORM", "xcb");
    QApplication app(argc, argv);
    return RUN_ALL_TESTS();
}
