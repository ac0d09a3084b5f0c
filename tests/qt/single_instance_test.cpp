// Finding the running copy: a launch that meets a copy on its way out
// waits for it to go and then runs, rather than handing over to nobody.
#include "qt/single_instance.h"

#include <fcntl.h>
#include <grp.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QProcess>
#include <QSysInfo>
#include <QTimer>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

namespace tav::qt {
namespace {

// A running copy in a thread of its own: it holds `lockPath` from the
// start, listens on `name` after `startMs` (0: at once, -1: never), answers
// every request with `answer` (taking `busyMs` over the first one), and goes
// after `lifeMs`.
class OtherCopy {
  public:
    OtherCopy(QString name, QString lockPath, QByteArray answer, int lifeMs, int startMs = 0,
              int busyMs = 0)
        : thread_([=, this] {
              StartLock lock(lockPath);
              held_ = lock.TryLock() == StartLock::Try::kTaken;
              QEventLoop loop;
              InstanceServer server([this, answer, busyMs](const QByteArray& request) {
                  // A quit that was answered asks how the copy is doing
                  // while it waits for it to go.
                  if (request == kRequestState)
                      return QByteArray(kAnswerRunning);
                  if (requests_ == 0)
                      std::this_thread::sleep_for(std::chrono::milliseconds(busyMs));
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
        StartLock lock(lockPath);
        claim = BecomeTheRunningCopy(name, &lock, 5000);
        EXPECT_TRUE(lock.isLocked()) << "this launch holds the lock now";
    }
    EXPECT_EQ(claim, Claim::kClaimed);
    EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(350))
        << "it waited for the old copy to go";
}

TEST_F(RunningCopyTest, ARunningCopyTakesTheLaunchOver) {
    OtherCopy running(name, lockPath, "today", 300);
    StartLock lock(lockPath);
    EXPECT_EQ(BecomeTheRunningCopy(name, &lock, 5000), Claim::kHandedOver);
    EXPECT_FALSE(lock.isLocked());
}

TEST_F(RunningCopyTest, NobodyAndNoLockMeansThisCopyRuns) {
    StartLock lock(lockPath);
    EXPECT_EQ(BecomeTheRunningCopy(name, &lock, 5000), Claim::kClaimed);
    EXPECT_TRUE(lock.isLocked());
    // Where no lock can be made at all, the reader runs without one.
    StartLock impossible(QStringLiteral("/proc/no-such-folder/tavrelon.lock"));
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

// A raw socket at `path` for the cases the server itself never makes.
int BoundSocket(const QByteArray& path) {
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::memcpy(address.sun_path, path.constData(), static_cast<size_t>(path.size()));
    if (fd < 0 || ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0)
        return -1;
    return fd;
}

// A plain connection to `path`, or -1.
int Connect(const QByteArray& path, bool nonBlocking = false) {
    const int fd =
        ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | (nonBlocking ? SOCK_NONBLOCK : 0), 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::memcpy(address.sun_path, path.constData(), static_cast<size_t>(path.size()));
    if (::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

double CpuSeconds() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
           static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

// A copy whose queue of calls is full (it is busy starting and takes no
// calls yet): a launch waits for it within its time instead of taking it
// for nobody and failing.
TEST_F(RunningCopyTest, AFullQueueOfCallsIsWaitedFor) {
    const QByteArray path = QFile::encodeName(name);
    QFile::remove(name);
    const int listener = BoundSocket(path);
    ASSERT_GE(listener, 0);
    ASSERT_EQ(::listen(listener, 1), 0);
    std::vector<int> queued;
    for (int i = 0; i < 8; ++i) {
        const int fd = Connect(path, true);
        if (fd >= 0)
            queued.push_back(fd);
    }
    ASSERT_FALSE(queued.empty());
    ASSERT_LT(queued.size(), 8u) << "the queue is full";
    // It starts taking calls after 300 ms, answering each whole line.
    std::thread copy([listener] {
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        for (int served = 0; served < 16; ++served) {
            const int fd = ::accept(listener, nullptr, nullptr);
            if (fd < 0)
                return;
            // The callers that filled the queue say nothing.
            timeval wait{0, 100000};
            ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &wait, sizeof wait);
            char buffer[64];
            const ssize_t n = ::recv(fd, buffer, sizeof buffer, 0);
            if (n > 0 && std::memchr(buffer, '\n', static_cast<size_t>(n)) != nullptr)
                ::send(fd, "raised\n", 7, MSG_NOSIGNAL);
            ::close(fd);
        }
    });
    QByteArray answer;
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(ContactRunningCopy(name, kRequestLaunch, 5000, &answer), ContactResult::kAnswered);
    EXPECT_EQ(answer, "raised");
    EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(250));
    for (int fd : queued)
        ::close(fd);
    ::shutdown(listener, SHUT_RDWR);
    copy.join();
    ::close(listener);
    QFile::remove(name);
}

// Callers that connect and say nothing are let go within a second, and no
// more than a few dozen are heard at once, so that a crowd of them neither
// holds the running copy up nor keeps an answer from a real launch.
TEST_F(RunningCopyTest, SilentCallersAreLetGoAndCapped) {
    OtherCopy running(name, lockPath, "today", 6000);
    ASSERT_TRUE(running.listening());
    const QByteArray path = QFile::encodeName(name);
    std::vector<int> silent;
    for (int i = 0; i < InstanceServer::kMaxCallers + 20; ++i) {
        const int fd = Connect(path);
        ASSERT_GE(fd, 0);
        silent.push_back(fd);
    }
    // The first one is closed by the copy well within a second and a half.
    pollfd first{silent.front(), POLLIN, 0};
    const auto start = std::chrono::steady_clock::now();
    ASSERT_EQ(::poll(&first, 1, 3000), 1);
    char byte = 0;
    EXPECT_EQ(::recv(silent.front(), &byte, 1, 0), 0) << "closed, nothing said";
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(1500));
    // A real launch behind the crowd is answered.
    QByteArray answer;
    EXPECT_EQ(ContactRunningCopy(name, kRequestLaunch, 4000, &answer), ContactResult::kAnswered);
    EXPECT_EQ(answer, "today");
    for (int fd : silent)
        ::close(fd);
}

// A copy that hung up on a launch before hearing it (it took the launch for
// a silent caller, which happens when a crowded machine keeps the launch
// from sending for a while) is called again within the time, not reported
// as not answering.
TEST_F(RunningCopyTest, ALaunchHungUpOnBeforeItSpokeCallsAgain) {
    const QByteArray path = QFile::encodeName(name);
    QFile::remove(name);
    const int listener = BoundSocket(path);
    ASSERT_GE(listener, 0);
    ASSERT_EQ(::listen(listener, 4), 0);
    std::thread copy([listener] {
        // The first call is let go unheard, the second answered; a launch
        // that does not call again leaves the copy waiting 3 s at most.
        const auto take = [listener] {
            pollfd call{listener, POLLIN, 0};
            return ::poll(&call, 1, 3000) == 1 ? ::accept(listener, nullptr, nullptr) : -1;
        };
        ::close(take());
        const int second = take();
        if (second < 0)
            return;
        char buffer[64];
        const ssize_t n = ::recv(second, buffer, sizeof buffer, 0);
        if (n > 0 && std::memchr(buffer, '\n', static_cast<size_t>(n)) != nullptr)
            ::send(second, "raised\n", 7, MSG_NOSIGNAL);
        ::close(second);
    });
    QByteArray answer;
    EXPECT_EQ(ContactRunningCopy(name, kRequestLaunch, 3000, &answer), ContactResult::kAnswered);
    EXPECT_EQ(answer, "raised");
    copy.join();
    ::close(listener);
    QFile::remove(name);
}

// A caller that spoke in time is heard even when the copy was busy with
// another launch for longer than a silent caller is given: its words and
// its time running out reach the copy's loop together, and the words win.
TEST_F(RunningCopyTest, ACallerThatSpokeWhileTheCopyWasBusyIsAnswered) {
    const int busyMs = InstanceServer::kCallerTimeoutMs + 700;
    OtherCopy running(name, lockPath, "today", 6000, 0, busyMs);
    ASSERT_TRUE(running.listening());
    const QByteArray path = QFile::encodeName(name);
    // This caller is taken at once and says nothing yet.
    const int late = Connect(path);
    ASSERT_GE(late, 0);
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    // Another launch keeps the copy busy...
    std::thread busy([this] { ContactRunningCopy(name, kRequestLaunch, 5000, nullptr); });
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    // ...while the first caller says its request, well within its time.
    const QByteArray request = QByteArray(kRequestLaunch) + '\n';
    ASSERT_EQ(::send(late, request.constData(), static_cast<size_t>(request.size()), MSG_NOSIGNAL),
              request.size());
    pollfd answer{late, POLLIN, 0};
    ASSERT_EQ(::poll(&answer, 1, busyMs + 3000), 1);
    char reply[16] = {};
    EXPECT_EQ(::recv(late, reply, sizeof reply - 1, 0), 6) << "answered, not hung up on";
    EXPECT_STREQ(reply, "today\n");
    busy.join();
    ::close(late);
}

// With the descriptor table full, the copy cannot take a call: it waits a
// moment before trying again instead of spinning on the socket, and answers
// once descriptors are free.
TEST_F(RunningCopyTest, AFullDescriptorTableDoesNotMakeItSpin) {
    OtherCopy running(name, lockPath, "today", 5000);
    ASSERT_TRUE(running.listening());
    const QByteArray path = QFile::encodeName(name);
    rlimit saved{};
    ASSERT_EQ(getrlimit(RLIMIT_NOFILE, &saved), 0);
    int open = 0;
    for (const auto& entry : std::filesystem::directory_iterator("/proc/self/fd")) {
        (void)entry;
        ++open;
    }
    rlimit tight = saved;
    tight.rlim_cur = static_cast<rlim_t>(open + 8);
    ASSERT_EQ(setrlimit(RLIMIT_NOFILE, &tight), 0);
    std::vector<int> callers;
    while (true) {
        const int fd = Connect(path, true);
        if (fd < 0)
            break;
        callers.push_back(fd);
    }
    // Every descriptor is the test's now, so the copy's accept fails.
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    const double before = CpuSeconds();
    std::this_thread::sleep_for(std::chrono::milliseconds(600));
    const double used = CpuSeconds() - before;
    for (int fd : callers)
        ::close(fd);
    ASSERT_EQ(setrlimit(RLIMIT_NOFILE, &saved), 0);
    EXPECT_LT(used, 0.2) << "CPU seconds used in 0.6 s while no call could be taken";
    QByteArray answer;
    EXPECT_EQ(ContactRunningCopy(name, kRequestLaunch, 3000, &answer), ContactResult::kAnswered);
}

// A folder a copy was killed in while it made its socket is removed by the
// next copy that listens there.
TEST_F(RunningCopyTest, LeftoversOfAKilledStartAreRemoved) {
    const QString leftover = name + QStringLiteral(".Ab12Cd");
    ASSERT_TRUE(QDir().mkpath(leftover));
    ASSERT_GE(BoundSocket(QFile::encodeName(leftover + QStringLiteral("/s"))), 0);
    const QString other = name + QStringLiteral("-unrelated.Ab12Cd");
    ASSERT_TRUE(QDir().mkpath(other));
    {
        InstanceServer server([](const QByteArray&) { return QByteArray("ok"); });
        QString error;
        ASSERT_TRUE(server.Listen(name, &error)) << error.toStdString();
        EXPECT_FALSE(QFile::exists(leftover));
        EXPECT_TRUE(QFile::exists(other)) << "only its own name's";
    }
    QDir().rmdir(other);
}

// Two names of one settings folder (a link to it) are one running copy.
TEST_F(RunningCopyTest, ASettingsFolderIsNamedByItsRealPath) {
    namespace fs = std::filesystem;
    const fs::path root = fs::temp_directory_path() /
                          ("tavrelon-names-" + std::to_string(QCoreApplication::applicationPid()));
    fs::create_directories(root / "config" / "tavrelon");
    fs::create_directory_symlink(root / "config", root / "link");
    const QString real = QString::fromStdString((root / "config" / "tavrelon").string());
    const QString linked = QString::fromStdString((root / "link" / "tavrelon").string());
    const QString dotted =
        QString::fromStdString((root / "link" / ".." / "config" / "tavrelon").string());
    EXPECT_EQ(InstanceSocketName(linked), InstanceSocketName(real));
    EXPECT_EQ(InstanceSocketName(dotted), InstanceSocketName(real));
    EXPECT_NE(InstanceSocketName(QString::fromStdString((root / "other").string())),
              InstanceSocketName(real));
    fs::remove_all(root);
}

// A quit that meets nobody waits while a copy of the program launched a
// moment ago has not reached its start lock yet, and reaches it once it
// listens.
TEST_F(RunningCopyTest, AQuitReachesACopyLaunchedJustBefore) {
    std::atomic<bool> starting{true};
    QuitResult result = QuitResult::kNoRunningCopy;
    {
        std::thread launch([&] {
            std::this_thread::sleep_for(std::chrono::milliseconds(300));
            OtherCopy copy(name, lockPath, "bye", 1500, 300);
            starting = false;  // it holds the lock from here on
        });
        result = QuitRunningCopy(name, lockPath, 5000, [&] { return starting.load(); });
        launch.join();
    }
    EXPECT_EQ(result, QuitResult::kAnswered);
    // Without a copy on its way, nobody is waited for.
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(QuitRunningCopy(name, lockPath, 5000, [] { return false; }),
              QuitResult::kNoRunningCopy);
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(500));
}

TEST(AnotherCopyJustStarted, FindsOnlyAYoungLiveProcessOfTheSameProgram) {
    QProcess sleeper;
    sleeper.start(QStringLiteral("sleep"), {QStringLiteral("5")});
    ASSERT_TRUE(sleeper.waitForStarted());
    char exe[4096];
    const ssize_t n = readlink(("/proc/" + std::to_string(sleeper.processId()) + "/exe").c_str(),
                               exe, sizeof exe);
    ASSERT_GT(n, 0);
    const QByteArray sleepPath(exe, n);
    EXPECT_TRUE(AnotherCopyJustStarted(sleepPath, 2000));
    EXPECT_FALSE(AnotherCopyJustStarted(sleepPath + "-not", 2000));
    // One that has run longer than asked about is no launch on its way.
    std::this_thread::sleep_for(std::chrono::milliseconds(600));
    EXPECT_FALSE(AnotherCopyJustStarted(sleepPath, 300));
    EXPECT_TRUE(AnotherCopyJustStarted(sleepPath, 3000));
    sleeper.kill();
    ASSERT_TRUE(sleeper.waitForFinished());
    EXPECT_FALSE(AnotherCopyJustStarted(sleepPath, 2000)) << "gone";
}

// Another user of the machine, for the cases where two users meet: the test
// runs as root and does the other user's steps in child processes that
// take that user's id. Skipped where the test cannot change users.
class TwoUsersTest : public RunningCopyTest {
  protected:
    static constexpr uid_t kOther = 54321;
    QString shared = QDir::temp().filePath(
        QStringLiteral("tavrelon-shared-%1").arg(QCoreApplication::applicationPid()));

    void SetUp() override {
        if (geteuid() != 0)
            GTEST_SKIP() << "only root can act as a second user here";
        QDir(shared).removeRecursively();
        ASSERT_TRUE(QDir().mkpath(shared));
        // A shared folder like the temporary one: everybody writes, sticky.
        ASSERT_EQ(chmod(QFile::encodeName(shared).constData(), 01777), 0);
        name = QDir(shared).filePath(QStringLiteral("tavrelon-0-0123456789ab"));
        lockPath = name + QStringLiteral(".lock");
    }
    void TearDown() override {
        for (pid_t child : children_) {
            kill(child, SIGKILL);
            waitpid(child, nullptr, 0);
        }
        QDir(shared).removeRecursively();
    }

    // Runs `step` as the other user in a child process; with `wait`, returns
    // its exit status, else leaves it running (killed at the end).
    int AsOtherUser(const std::function<int()>& step, bool wait = true) {
        const pid_t child = fork();
        if (child == 0) {
            if (setgroups(0, nullptr) != 0 || setgid(kOther) != 0 || setuid(kOther) != 0)
                _exit(99);
            _exit(step());
        }
        if (!wait) {
            children_.push_back(child);
            return 0;
        }
        int status = 0;
        waitpid(child, &status, 0);
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }

    // The other user listens on `path`, answers "ok" to anything and writes
    // what it was told to `heard`.
    void OtherUserListens(const QByteArray& path, const QByteArray& heard) {
        AsOtherUser(
            [path, heard] {
                const int fd = BoundSocket(path);
                if (fd < 0 || chmod(path.constData(), 0777) != 0 || ::listen(fd, 16) != 0)
                    return 1;
                while (true) {
                    const int caller = ::accept(fd, nullptr, nullptr);
                    if (caller < 0)
                        continue;
                    char buffer[256];
                    const ssize_t n = ::recv(caller, buffer, sizeof buffer, 0);
                    // Only what was said is heard: a caller that hung up says nothing.
                    if (n > 0) {
                        const int log =
                            ::open(heard.constData(), O_WRONLY | O_APPEND | O_CREAT, 0666);
                        (void)!::write(log, buffer, static_cast<size_t>(n));
                        ::close(log);
                    }
                    ::send(caller, "ok\n", 3, MSG_NOSIGNAL);
                    ::close(caller);
                }
            },
            false);
        for (int i = 0; i < 200 && !QFile::exists(QFile::decodeName(path)); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        ASSERT_TRUE(QFile::exists(QFile::decodeName(path)));
    }

  private:
    std::vector<pid_t> children_;
};

// A socket and a lock file another user put where this user's copy would
// be: the launch never talks to it, a quit is not fooled into success, and
// the launch runs at once instead of waiting on a lock that is not ours.
TEST_F(TwoUsersTest, AnotherUsersSocketAndLockAreNobody) {
    const QByteArray heard = QFile::encodeName(QDir(shared).filePath(QStringLiteral("heard")));
    OtherUserListens(QFile::encodeName(name), heard);
    ASSERT_EQ(AsOtherUser([this] {
                  const int fd = ::open(QFile::encodeName(lockPath).constData(),
                                        O_WRONLY | O_CREAT | O_EXCL, 0644);
                  return fd >= 0 && ::write(fd, "1\ngarbage\n", 10) == 10 ? 0 : 1;
              }),
              0);
    EXPECT_FALSE(StartLockHeld(lockPath));
    QByteArray answer;
    EXPECT_EQ(ContactRunningCopy(name, kRequestLaunch, 1000, &answer),
              ContactResult::kNoRunningCopy);
    auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(QuitRunningCopy(name, lockPath, 3000), QuitResult::kNoRunningCopy);
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(800));
    start = std::chrono::steady_clock::now();
    {
        StartLock lock(lockPath);
        EXPECT_EQ(BecomeTheRunningCopy(name, &lock, 3000), Claim::kClaimed);
    }
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(800));
    // Even a socket file made to look like this user's (root gave it away)
    // is not trusted: the one who listens is asked who it is.
    ASSERT_EQ(chown(QFile::encodeName(name).constData(), geteuid(), getegid()), 0);
    EXPECT_EQ(ContactRunningCopy(name, kRequestQuit, 1000, &answer), ContactResult::kNoRunningCopy);
    EXPECT_FALSE(QFile::exists(QFile::decodeName(heard))) << "the other user heard nothing";
}

// The running copy answers this user only: another user who reaches its
// socket is let go unheard.
TEST_F(TwoUsersTest, TheRunningCopyHearsNoOtherUser) {
    OtherCopy running(name, lockPath, "bye", 2000);
    ASSERT_TRUE(running.listening());
    // Reachable, as a socket in a shared folder would be if its mode slipped.
    ASSERT_EQ(chmod(QFile::encodeName(name).constData(), 0777), 0);
    const QByteArray path = QFile::encodeName(name);
    const int status = AsOtherUser([path] {
        const int fd = Connect(path);
        if (fd < 0)
            return 2;
        ::send(fd, "quit\n", 5, MSG_NOSIGNAL);
        char buffer[16];
        const ssize_t n = ::recv(fd, buffer, sizeof buffer, 0);
        return n > 0 ? 1 : 0;  // 0: closed without an answer
    });
    EXPECT_EQ(status, 0);
    QByteArray answer;
    EXPECT_EQ(ContactRunningCopy(name, kRequestLaunch, 1000, &answer), ContactResult::kAnswered);
    EXPECT_EQ(running.requests(), 1) << "only this user's request was handled";
}

// The folder for the running copy's files: never one another user made or
// could enter, never reached through a link.
TEST_F(TwoUsersTest, TheFolderIsTheUsersAlone) {
    const QByteArray savedTmp = qgetenv("TMPDIR");
    const QByteArray savedRuntime = qgetenv("XDG_RUNTIME_DIR");
    const QByteArray savedCache = qgetenv("XDG_CACHE_HOME");
    const QString cache = QDir(shared).filePath(QStringLiteral("rootcache"));
    ASSERT_TRUE(QDir().mkpath(cache));
    ASSERT_EQ(chmod(QFile::encodeName(cache).constData(), 0700), 0);
    const QString own = QStringLiteral("tavrelon-%1").arg(geteuid());
    const QString planted = QDir(shared).filePath(own);
    const QString ownCache = QDir(cache).filePath(own);
    qputenv("TMPDIR", QFile::encodeName(shared));
    qputenv("XDG_CACHE_HOME", QFile::encodeName(cache));
    qunsetenv("XDG_RUNTIME_DIR");

    // Nobody there yet: a private folder in the temporary one.
    EXPECT_EQ(RunningCopyFolder(), planted);
    struct stat info {};
    ASSERT_EQ(lstat(QFile::encodeName(planted).constData(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0700u);
    QDir(planted).removeRecursively();

    // The other user took the name first (a folder of theirs, or a link to
    // one): the user's cache folder instead.
    const QString theirs = QDir(shared).filePath(QStringLiteral("theirs"));
    for (bool link : {false, true}) {
        SCOPED_TRACE(link);
        ASSERT_EQ(AsOtherUser([&] {
                      if (!link)
                          return mkdir(QFile::encodeName(planted).constData(), 0777) == 0 ? 0 : 1;
                      return mkdir(QFile::encodeName(theirs).constData(), 0700) == 0 &&
                                     symlink(QFile::encodeName(theirs).constData(),
                                             QFile::encodeName(planted).constData()) == 0
                                 ? 0
                                 : 1;
                  }),
                  0);
        EXPECT_EQ(RunningCopyFolder(), ownCache);
        EXPECT_EQ(InstanceSocketName(QStringLiteral("/x")).left(ownCache.size()), ownCache);
        QFile::remove(planted);
        QDir(planted).removeRecursively();
        QDir(theirs).removeRecursively();
    }

    // A runtime folder is used only when it is the user's and closed to others.
    const QString runtime = QDir(shared).filePath(QStringLiteral("runtime"));
    const struct {
        const char* why;
        bool otherUsers;
        mode_t mode;
        bool used;
    } cases[] = {
        {"the user's, 0700", false, 0700, true},
        {"the user's, open to others", false, 0755, false},
        {"another user's", true, 0700, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.why);
        QDir(runtime).removeRecursively();
        if (c.otherUsers) {
            ASSERT_EQ(AsOtherUser([&] {
                          return mkdir(QFile::encodeName(runtime).constData(), c.mode) == 0 ? 0 : 1;
                      }),
                      0);
        } else {
            ASSERT_TRUE(QDir().mkpath(runtime));
            ASSERT_EQ(chmod(QFile::encodeName(runtime).constData(), c.mode), 0);
        }
        qputenv("XDG_RUNTIME_DIR", QFile::encodeName(runtime));
        EXPECT_EQ(RunningCopyFolder() == runtime, c.used);
    }

    const auto restore = [](const char* variable, const QByteArray& value) {
        if (value.isNull())
            qunsetenv(variable);
        else
            qputenv(variable, value);
    };
    restore("TMPDIR", savedTmp);
    restore("XDG_RUNTIME_DIR", savedRuntime);
    restore("XDG_CACHE_HOME", savedCache);
}

}  // namespace
}  // namespace tav::qt
