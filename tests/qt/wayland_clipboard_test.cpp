// Copy on a Wayland desktop, read by another program: the reader window
// runs as a Wayland client of a weston of this test's own, and wl-paste
// reads the clipboard. weston's headless backend has no seat (so no
// keyboard focus and no clipboard for any client), so this weston runs on
// its X11 backend, in an Xvfb of the test's own, which gives it a seat with
// a keyboard. Without Xvfb, weston or wl-paste the test is skipped with the
// reason.
//
// One selection per compositor: the keys here are Qt's synthetic events,
// which carry no input serial, so Qt offers the selection with serial 0,
// and weston ignores a later offer whose serial is not newer than the one
// it holds. (Keys typed on a desktop come with their serials.) Append's
// clipboard path is Copy's; the X11 test covers what it puts there.
#include <gtest/gtest.h>

#include <stdlib.h>
#include <unistd.h>

#include <QApplication>
#include <QDeadlineTimer>
#include <cstdio>
#include <filesystem>
#include <string>

#include "qt/desktop_clipboard.h"
#include "qt/display_servers.h"

namespace tav::test {
namespace {

class WaylandClipboardTest : public DesktopClipboardTest {
  protected:
    WaylandClipboardTest() : DesktopClipboardTest("wl-paste") {}

    // What wl-paste reads as Rich Text, asked again for up to 10 s until it
    // is `expected`: the reader's offer reaches the compositor asynchronously.
    static QByteArray ReadRichText(const QByteArray& expected) {
        const QDeadlineTimer deadline(10000);
        QByteArray read;
        do {
            read = RunAnotherProgram(QStringLiteral("wl-paste"),
                                     {"--no-newline", "--type", "text/rtf"});
        } while (read != expected && !deadline.hasExpired());
        return read;
    }
};

TEST_F(WaylandClipboardTest, AnotherProgramReadsTheCopiedLesson) {
    Press(Qt::Key_C, Qt::ControlModifier);
    const QByteArray psalm66 = RtfOf(kTodaysLesson);
    EXPECT_EQ(ReadRichText(psalm66), psalm66);
    const QByteArray types = RunAnotherProgram(QStringLiteral("wl-paste"), {"--list-types"});
    EXPECT_TRUE(types.contains("application/rtf")) << types.toStdString();
    EXPECT_TRUE(types.contains("text/plain")) << "text beside it: " << types.toStdString();
    EXPECT_EQ(
        RunAnotherProgram(QStringLiteral("wl-paste"), {"--no-newline", "--type", "text/plain"}),
        TextOf(kTodaysLesson));
}

}  // namespace
}  // namespace tav::test

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    if (GTEST_FLAG_GET(list_tests))
        return RUN_ALL_TESTS();  // listing the tests needs no server
    // The session's runtime folder, private as a session's is.
    std::string runtime =
        (std::filesystem::temp_directory_path() / "tavrelon-wayland-XXXXXX").string();
    if (mkdtemp(runtime.data()) == nullptr) {
        std::perror("mkdtemp");
        return 1;
    }
    tav::test::OwnXServer xServer;
    tav::test::OwnWeston weston;
    const char* socket = "wayland-tavrelon";
    if (xServer.Start(&tav::test::gDesktopSkipReason))
        weston.Start(runtime, socket, {"--backend=x11-backend.so", "--use-pixman"},
                     {"DISPLAY=" + xServer.display}, std::filesystem::path(runtime) / "weston.log",
                     &tav::test::gDesktopSkipReason);
    int status = 0;
    if (!tav::test::gDesktopSkipReason.empty()) {
        std::fprintf(stderr, "wayland clipboard tests skipped: %s\n",
                     tav::test::gDesktopSkipReason.c_str());
        status = RUN_ALL_TESTS();
    } else {
        qunsetenv("DISPLAY");
        qputenv("XDG_RUNTIME_DIR", runtime.c_str());
        qputenv("WAYLAND_DISPLAY", socket);
        qputenv("QT_QPA_PLATFORM", "wayland");
        QApplication app(argc, argv);
        status = RUN_ALL_TESTS();
        // The verdict is in. Once, on a loaded machine, this process went on
        // until ctest's limit after every test had passed; tearing down Qt's
        // Wayland connection is the one step left here without a time limit,
        // so the process ends without it. The servers end with the process.
        std::fflush(nullptr);
        std::error_code ignored;
        std::filesystem::remove_all(runtime, ignored);
        _exit(status);
    }
    std::error_code ignored;
    std::filesystem::remove_all(runtime, ignored);
    return status;
}
