// Finding the running copy: a launch that meets a copy on its way out
// waits for it to go and then runs, rather than handing over to nobody.
#include "qt/single_instance.h"

#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QLockFile>
#include <QProcess>
#include <QSysInfo>
#include <QTimer>
#include <atomic>
#include <chrono>
#include <cstring>
#include <thread>

namespace tav::qt {
namespace {

// A running copy in a thread of its own: it holds `lockPath` from the
// start, listens on `name` after `startMs` (0: at once, -1: never), answers
// every request with `answer`, and goes after `lifeMs`.
class OtherCopy {
  public:
    OtherCopy(QString name, QString lockPath, QByteArray answer, int lifeMs, int startMs = 0)
        : thread_([=, this] {
              QLockFile lock(lockPath);
              lock.setStaleLockTime(0);
              held_ = lock.tryLock(0);
              QEventLoop loop;
              InstanceServer server([this, answer](const QByteArray& request) {
                  requests_ += 1;
                  last_ = request;
                  return answer;
              });
              const auto listen = [&] {
                  QString error;
                  listening_ = server.Listen(name, &error);
              };
              if (startMs == 0)
                  listen();
              else if (startMs > 0)
                  QTimer::singleShot(startMs, &loop, listen);
              ready_ = true;
              QTimer::singleShot(lifeMs, &loop, &QEventLoop::quit);
              loop.exec();
          }) {
        while (!ready_)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    ~OtherCopy() { thread_.join(); }
    bool held() const { return held_; }
    bool listening() const { return listening_; }
    int requests() const { return requests_; }
    QByteArray lastRequest() const { return last_; }  // after the copy has gone

  private:
    std::atomic<bool> ready_{false};
    std::atomic<bool> held_{false};
    std::atomic<bool> listening_{false};
    std::atomic<int> requests_{0};
    QByteArray last_;
    std::thread thread_;
};

class RunningCopyTest : public ::testing::Test {
  protected:
    QString name = QDir::temp().filePath(
        QStringLiteral("tavrelon-test-%1").arg(QCoreApplication::applicationPid()));
    QString lockPath = name + QStringLiteral(".lock");
};

TEST_F(RunningCopyTest, AnEndingCopyIsWaitedForAndThenReplaced) {
    const auto start = std::chrono::steady_clock::now();
    Claim claim = Claim::kNoAnswer;
    {
        OtherCopy ending(name, lockPath, kAnswerEnding, 400);
        ASSERT_TRUE(ending.held());
        ASSERT_TRUE(ending.listening());
        QLockFile lock(lockPath);
        claim = BecomeTheRunningCopy(name, &lock, 5000);
        EXPECT_TRUE(lock.isLocked()) << "this launch holds the lock now";
    }
    EXPECT_EQ(claim, Claim::kClaimed);
    EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(350))
        << "it waited for the old copy to go";
}

TEST_F(RunningCopyTest, ARunningCopyTakesTheLaunchOver) {
    OtherCopy running(name, lockPath, "today", 300);
    QLockFile lock(lockPath);
    EXPECT_EQ(BecomeTheRunningCopy(name, &lock, 5000), Claim::kHandedOver);
    EXPECT_FALSE(lock.isLocked());
}

TEST_F(RunningCopyTest, NobodyAndNoLockMeansThisCopyRuns) {
    QLockFile lock(lockPath);
    EXPECT_EQ(BecomeTheRunningCopy(name, &lock, 5000), Claim::kClaimed);
    EXPECT_TRUE(lock.isLocked());
    // Where no lock can be made at all, the reader runs without one.
    QLockFile impossible(QStringLiteral("/proc/no-such-folder/tavrelon.lock"));
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(BecomeTheRunningCopy(name + QStringLiteral("-other"), &impossible, 5000),
              Claim::kClaimed);
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(1));
}

// A quit sent while a copy has the start lock but does not listen yet
// (starting, perhaps over the socket of a copy that was killed) reaches it
// once it listens.
TEST_F(RunningCopyTest, AQuitWaitsForACopyThatIsStillStarting) {
    // A socket file left behind by a copy that was killed: bound, never
    // removed, nobody listening.
    {
        const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
        ASSERT_GE(fd, 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        const QByteArray path = QFile::encodeName(name);
        ASSERT_LT(static_cast<size_t>(path.size()), sizeof address.sun_path);
        std::memcpy(address.sun_path, path.constData(), static_cast<size_t>(path.size()));
        ASSERT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
        ::close(fd);
        ASSERT_TRUE(QFile::exists(name));
    }
    QuitResult result = QuitResult::kNoRunningCopy;
    int requests = 0;
    const auto start = std::chrono::steady_clock::now();
    {
        OtherCopy starting(name, lockPath, "bye", 1500, 400);
        ASSERT_TRUE(starting.held());
        result = QuitRunningCopy(name, lockPath, 5000);
        requests = starting.requests();
    }
    EXPECT_EQ(result, QuitResult::kAnswered);
    EXPECT_EQ(requests, 1);
    EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(350));
}

TEST_F(RunningCopyTest, AQuitGivesUpOnACopyThatNeverListens) {
    OtherCopy stuck(name, lockPath, "bye", 1200, -1);
    ASSERT_TRUE(stuck.held());
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(QuitRunningCopy(name, lockPath, 300), QuitResult::kStillStarting);
    const auto waited = std::chrono::steady_clock::now() - start;
    EXPECT_GE(waited, std::chrono::milliseconds(300));
    EXPECT_LT(waited, std::chrono::seconds(1)) << "within its bound";
}

// The socket is this user's alone, callers that send half a request or a
// flood of bytes are let go without holding up the next one, and the
// socket file goes with the copy.
TEST_F(RunningCopyTest, TheSocketIsTheUsersAloneAndOddCallersDoNotStopIt) {
    {
        OtherCopy running(name, lockPath, "today", 1500);
        ASSERT_TRUE(running.listening());
        struct stat info {};
        ASSERT_EQ(::stat(QFile::encodeName(name).constData(), &info), 0);
        EXPECT_TRUE(S_ISSOCK(info.st_mode));
        EXPECT_EQ(info.st_mode & 077, 0u) << "no access for group or others";

        const auto call = [this](const QByteArray& bytes) {
            const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
            sockaddr_un address{};
            address.sun_family = AF_UNIX;
            const QByteArray path = QFile::encodeName(name);
            std::memcpy(address.sun_path, path.constData(), static_cast<size_t>(path.size()));
            EXPECT_EQ(::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
            EXPECT_EQ(
                ::send(fd, bytes.constData(), static_cast<size_t>(bytes.size()), MSG_NOSIGNAL),
                bytes.size());
            ::close(fd);
        };
        call("laun");                  // half a request, then gone
        call(QByteArray(10000, 'x'));  // no request at all
        QByteArray answer;
        EXPECT_EQ(ContactRunningCopy(name, kRequestLaunch, 2000, &answer),
                  ContactResult::kAnswered);
        EXPECT_EQ(answer, "today");
        EXPECT_EQ(running.requests(), 1) << "only the whole request was handled";
    }
    EXPECT_FALSE(QFile::exists(name));
    QByteArray answer;
    EXPECT_EQ(ContactRunningCopy(name, kRequestLaunch, 500, &answer),
              ContactResult::kNoRunningCopy);
}

// No copy at all, or only the lock of a process that is gone: answered at
// once, without waiting.
TEST_F(RunningCopyTest, AQuitWithoutACopySaysSoAtOnce) {
    QProcess gone;
    gone.start(QStringLiteral("true"), {});
    ASSERT_TRUE(gone.waitForStarted());
    const qint64 deadPid = gone.processId();
    ASSERT_TRUE(gone.waitForFinished());
    for (bool staleLock : {false, true}) {
        SCOPED_TRACE(staleLock);
        QFile::remove(lockPath);
        if (staleLock) {
            QFile file(lockPath);
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            file.write(QStringLiteral("%1\ntavrelon\n%2\n")
                           .arg(deadPid)
                           .arg(QSysInfo::machineHostName())
                           .toUtf8());
            file.close();
            EXPECT_FALSE(StartLockHeld(lockPath));
        }
        const auto start = std::chrono::steady_clock::now();
        EXPECT_EQ(QuitRunningCopy(name, lockPath, 5000), QuitResult::kNoRunningCopy);
        EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(500));
    }
    QFile::remove(lockPath);
}

}  // namespace
}  // namespace tav::qt
