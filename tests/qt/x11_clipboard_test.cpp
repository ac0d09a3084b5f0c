// Copy and Append under a real X server, read and written by another
// program: the reader window runs on an Xvfb of this test's own (on a
// display number the server picks free), and xclip plays the other program.
// Without Xvfb or xclip every test is skipped with the reason.
//
// Nothing waits without a limit: the server must announce itself within
// 10 s, every xclip run is ended after 10 s, and the server is ended with
// this process (and would end by itself if this process died).
#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QApplication>
#include <QDeadlineTimer>
#include <QEventLoop>
#include <QProcess>
#include <QStandardPaths>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "qt/reader_fixture.h"

namespace tav::test {
namespace {

// Why the tests cannot run here; empty when they can.
std::string gSkipReason;

// An Xvfb started with -displayfd, which makes the server choose a display
// number no other server uses and write it once it accepts connections.
class OwnXServer {
  public:
    ~OwnXServer() { Stop(); }

    // Starts the server; false with the reason in *why when it cannot.
    bool Start(std::string* why) {
        int fds[2];
        if (pipe(fds) != 0) {
            *why = "no pipe for Xvfb";
            return false;
        }
        pid_ = fork();
        if (pid_ == 0) {
            close(fds[0]);
            prctl(PR_SET_PDEATHSIG, SIGTERM);  // the server ends with the tests
            const int null = open("/dev/null", O_RDWR);
            dup2(null, 1);
            dup2(null, 2);
            const std::string fd = std::to_string(fds[1]);
            execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", "640x480x24",
                   "-nolisten", "tcp", static_cast<char*>(nullptr));
            _exit(127);
        }
        close(fds[1]);
        if (pid_ < 0) {
            close(fds[0]);
            *why = "cannot start a process for Xvfb";
            return false;
        }
        std::string number;
        for (;;) {
            pollfd wait{fds[0], POLLIN, 0};
            char c = 0;
            if (poll(&wait, 1, 10000) != 1 || read(fds[0], &c, 1) != 1 || c == '\n')
                break;
            number += c;
        }
        close(fds[0]);
        if (number.empty()) {
            Stop();
            *why = "Xvfb could not be started (is it installed?)";
            return false;
        }
        display = ":" + number;
        return true;
    }

    std::string display;

  private:
    void Stop() {
        if (pid_ <= 0)
            return;
        kill(pid_, SIGTERM);
        for (int i = 0; i < 50 && waitpid(pid_, nullptr, WNOHANG) == 0; ++i)
            usleep(100000);
        if (waitpid(pid_, nullptr, WNOHANG) == 0) {
            kill(pid_, SIGKILL);
            waitpid(pid_, nullptr, 0);
        }
        pid_ = -1;
    }

    pid_t pid_ = -1;
};

class X11ClipboardTest : public ReaderWindowTest {
  protected:
    void SetUp() override {
        if (!gSkipReason.empty())
            GTEST_SKIP() << gSkipReason;
        if (QStandardPaths::findExecutable(QStringLiteral("xclip")).isEmpty())
            GTEST_SKIP() << "xclip is not installed";
        ReaderWindowTest::SetUp();
        Start();
        // The keys below are window shortcuts: they work in the active window.
        window->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    }

    // Runs xclip on the clipboard selection with `args` (fed `input` when
    // given) while this process goes on answering the X server, as the
    // owner of a selection must; returns what it printed.
    static QByteArray Xclip(QStringList args, const QByteArray& input = {}) {
        QProcess xclip;
        args.prepend(QStringLiteral("clipboard"));
        args.prepend(QStringLiteral("-selection"));
        xclip.start(QStringLiteral("xclip"), args);
        if (!input.isNull()) {
            xclip.write(input);
            xclip.closeWriteChannel();
        }
        // Events are processed by hand: a nested loop would also end at a
        // quit request left over from an earlier window's end.
        const QDeadlineTimer deadline(10000);
        while (xclip.state() != QProcess::NotRunning && !deadline.hasExpired())
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        if (xclip.state() != QProcess::NotRunning) {
            xclip.kill();
            xclip.waitForFinished(1000);
            ADD_FAILURE() << "xclip " << args.join(' ').toStdString() << " did not finish";
        }
        return xclip.readAllStandardOutput();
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

    void Press(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        QTest::keyClick(window->view(), key, modifiers);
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
    if (!server.Start(&tav::test::gSkipReason)) {
        std::fprintf(stderr, "x11 clipboard tests skipped: %s\n", tav::test::gSkipReason.c_str());
        return RUN_ALL_TESTS();
    }
    qputenv("DISPLAY", server.display.c_str());
    qputenv("QT_QPA_PLATFORM", "xcb");
    QApplication app(argc, argv);
    return RUN_ALL_TESTS();
}
