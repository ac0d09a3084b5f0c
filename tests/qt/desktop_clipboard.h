// The reader window on a desktop's clipboard, with another program (xclip,
// wl-paste) reading and writing it: the fixture of the tests whose main()
// starts a display server of their own.
#pragma once

#include <gtest/gtest.h>

#include <QByteArray>
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QEventLoop>
#include <QGuiApplication>
#include <QProcess>
#include <QStandardPaths>
#include <QStringList>
#include <string>

#include "qt/reader_fixture.h"

namespace tav::test {

// Why the tests cannot run here (set by main() when its display server
// cannot start); empty when they can.
inline std::string gDesktopSkipReason;

// Runs `program` with `args` (fed `input` when given) and returns what it
// printed; a run that has not finished after 10 s is killed and fails the
// test. Events are processed by hand: a nested loop would also end at a
// quit request left over from an earlier window's end.
inline QByteArray RunAnotherProgram(const QString& program, const QStringList& args,
                                    const QByteArray& input = {}) {
    QProcess process;
    process.start(program, args);
    if (!input.isNull()) {
        process.write(input);
        process.closeWriteChannel();
    }
    const QDeadlineTimer deadline(10000);
    while (process.state() != QProcess::NotRunning && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    if (process.state() != QProcess::NotRunning) {
        process.kill();
        process.waitForFinished(1000);
        ADD_FAILURE() << program.toStdString() << " " << args.join(' ').toStdString()
                      << " did not finish";
    }
    return process.readAllStandardOutput();
}

// The reader started and given the keyboard focus; skipped with the reason
// where the display server or `peer`, the other program, is missing.
class DesktopClipboardTest : public ReaderWindowTest {
  protected:
    explicit DesktopClipboardTest(const char* peer) : peer_(peer) {}

    void SetUp() override {
        if (!gDesktopSkipReason.empty())
            GTEST_SKIP() << gDesktopSkipReason;
        if (QStandardPaths::findExecutable(QString::fromLatin1(peer_)).isEmpty())
            GTEST_SKIP() << peer_ << " is not installed";
        ReaderWindowTest::SetUp();
        Start();
        // The keys the tests press are window shortcuts: they work in the
        // focus window. A Wayland client cannot take the focus itself: the
        // compositor gives it to a new window a moment after it is shown.
        if (QGuiApplication::platformName() != QLatin1String("wayland"))
            window->activateWindow();
        ASSERT_TRUE(QTest::qWaitFor(
            [this] { return QGuiApplication::focusWindow() == window->windowHandle(); }, 10000));
    }

    void Press(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        QTest::keyClick(window->view(), key, modifiers);
    }

  private:
    const char* peer_;
};

}  // namespace tav::test
