// Finding the running copy: a launch that meets a copy on its way out
// waits for it to go and then runs, rather than handing over to nobody.
#include "qt/single_instance.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QEventLoop>
#include <QLockFile>
#include <QTimer>
#include <atomic>
#include <chrono>
#include <thread>

namespace tav::qt {
namespace {

// A running copy in a thread of its own: it listens on `name`, answers
// every request with `answer`, and holds `lockPath` until it goes after
// `lifeMs`.
class OtherCopy {
  public:
    OtherCopy(QString name, QString lockPath, QByteArray answer, int lifeMs)
        : thread_([=, this] {
              QLockFile lock(lockPath);
              lock.setStaleLockTime(0);
              held_ = lock.tryLock(0);
              QEventLoop loop;
              InstanceServer server([answer](const QByteArray&) { return answer; });
              QString error;
              listening_ = server.Listen(name, &error);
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

  private:
    std::atomic<bool> ready_{false};
    std::atomic<bool> held_{false};
    std::atomic<bool> listening_{false};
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

}  // namespace
}  // namespace tav::qt
