#include "qt/single_instance.h"

#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QLockFile>
#include <QSocketNotifier>
#include <QSysInfo>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <thread>

namespace tav::qt {

namespace {

QString InstanceBaseName(const QString& configDir) {
    const QByteArray hash =
        QCryptographicHash::hash(QDir::cleanPath(configDir).toUtf8(), QCryptographicHash::Sha1)
            .toHex()
            .left(12);
    return QStringLiteral("tavrelon-%1-%2").arg(getuid()).arg(QString::fromLatin1(hash));
}

// The per-user runtime folder, private to the user; empty when there is none.
QString RuntimeFolder() {
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    return !runtime.isEmpty() && QDir(runtime).exists() ? runtime : QString();
}

}  // namespace

QString InstanceSocketName(const QString& configDir) {
    // Without a runtime folder the socket goes to the temporary folder (a
    // bare name is put there), where the user id keeps names apart.
    const QString runtime = RuntimeFolder();
    const QString base = InstanceBaseName(configDir);
    return runtime.isEmpty() ? base : QDir(runtime).filePath(base);
}

QString InstanceLockPath(const QString& configDir) {
    const QString runtime = RuntimeFolder();
    return QDir(runtime.isEmpty() ? QDir::tempPath() : runtime)
        .filePath(InstanceBaseName(configDir) + QStringLiteral(".lock"));
}

namespace {

using Clock = std::chrono::steady_clock;

// The longest request or answer line either side takes.
constexpr qsizetype kMaxLine = 4096;

// The file of the socket `name`: a bare name lives in the temporary folder.
QByteArray SocketPath(const QString& name) {
    return QFile::encodeName(name.startsWith(u'/') ? name : QDir(QDir::tempPath()).filePath(name));
}

// `path` as a socket address; false when it is too long for one.
bool SocketAddress(const QByteArray& path, sockaddr_un* address) {
    *address = sockaddr_un{};
    address->sun_family = AF_UNIX;
    if (path.isEmpty() || static_cast<size_t>(path.size()) >= sizeof(address->sun_path))
        return false;
    std::memcpy(address->sun_path, path.constData(), static_cast<size_t>(path.size()));
    return true;
}

// Milliseconds left until `deadline`, at least 0.
int Left(Clock::time_point deadline) {
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
    return left > 0 ? static_cast<int>(left) : 0;
}

// Waits for `events` on `fd` until `deadline`; false on a time-out or error.
bool WaitFor(int fd, short events, Clock::time_point deadline) {
    while (true) {
        pollfd one{fd, events, 0};
        const int ready = poll(&one, 1, Left(deadline));
        if (ready > 0)
            return true;
        if (ready == 0 || errno != EINTR)
            return false;
    }
}

// Appends to `*into` what the non-blocking `fd` has to give now, up to
// `limit` bytes in all. True while the other side may send more (nothing
// is waiting, or the limit was reached); false once it closed or failed.
bool ReadWhatCame(int fd, QByteArray* into, qsizetype limit) {
    char buffer[256];
    while (into->size() < limit) {
        const ssize_t n = recv(fd, buffer, sizeof(buffer), 0);
        if (n > 0)
            into->append(buffer, n);
        else if (n < 0 && errno == EINTR)
            continue;
        else
            return n < 0 && errno == EAGAIN;
    }
    return true;
}

// Writes all of `bytes` to the non-blocking `fd` by `deadline`.
bool WriteAll(int fd, const QByteArray& bytes, Clock::time_point deadline) {
    qsizetype done = 0;
    while (done < bytes.size()) {
        const ssize_t n = send(fd, bytes.constData() + done,
                               static_cast<size_t>(bytes.size() - done), MSG_NOSIGNAL);
        if (n > 0) {
            done += n;
        } else if (n < 0 && errno == EINTR) {
            continue;
        } else if (n < 0 && errno == EAGAIN) {
            if (!WaitFor(fd, POLLOUT, deadline))
                return false;
        } else {
            return false;
        }
    }
    return true;
}

// A descriptor closed when it goes out of scope.
struct Descriptor {
    int fd = -1;
    ~Descriptor() {
        if (fd >= 0)
            close(fd);
    }
};

}  // namespace

ContactResult ContactRunningCopy(const QString& name, const char* request, int timeoutMs,
                                 QByteArray* answer) {
    const Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
    sockaddr_un address{};
    if (!SocketAddress(SocketPath(name), &address))
        return ContactResult::kNoRunningCopy;
    Descriptor socket{::socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0)};
    if (socket.fd < 0)
        return ContactResult::kNoRunningCopy;
    if (connect(socket.fd, reinterpret_cast<const sockaddr*>(&address), sizeof(address)) != 0) {
        // A full backlog: a copy listens but has not taken its calls yet.
        if (errno != EAGAIN && errno != EINPROGRESS)
            return ContactResult::kNoRunningCopy;
        int problem = 0;
        socklen_t size = sizeof(problem);
        if (!WaitFor(socket.fd, POLLOUT, deadline) ||
            getsockopt(socket.fd, SOL_SOCKET, SO_ERROR, &problem, &size) != 0 || problem != 0)
            return ContactResult::kNoRunningCopy;
    }
    if (!WriteAll(socket.fd, QByteArray(request) + '\n', deadline))
        return ContactResult::kNoAnswer;
    QByteArray line;
    while (true) {
        const bool open = ReadWhatCame(socket.fd, &line, kMaxLine);
        if (line.contains('\n'))
            break;
        // Closed without a whole answer, an answer that is none of ours, or
        // nothing in time.
        if (!open || line.size() >= kMaxLine || !WaitFor(socket.fd, POLLIN, deadline))
            return ContactResult::kNoAnswer;
    }
    if (answer != nullptr) {
        *answer = line.left(line.indexOf('\n'));
    }
    return ContactResult::kAnswered;
}

namespace {

// Asks the running copy on `socketName` to take over this launch.
// kAnswered only when it did: a copy that is ending answers "ending" and
// counts as none.
ContactResult HandOver(const QString& socketName, int timeoutMs) {
    QByteArray answer;
    const ContactResult result = ContactRunningCopy(socketName, kRequestLaunch, timeoutMs, &answer);
    if (result == ContactResult::kAnswered && answer == kAnswerEnding)
        return ContactResult::kNoRunningCopy;
    return result;
}

}  // namespace

Claim BecomeTheRunningCopy(const QString& socketName, QLockFile* lock, int timeoutMs) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    while (true) {
        switch (HandOver(socketName, timeoutMs)) {
            case ContactResult::kAnswered:
                return Claim::kHandedOver;
            case ContactResult::kNoAnswer:
                return Claim::kNoAnswer;
            case ContactResult::kNoRunningCopy:
                break;
        }
        // Nobody takes over: take the lock, or wait for whoever holds it (a
        // copy that is starting, or ending) to listen or to go.
        if (lock->tryLock(100)) {
            // Someone may have finished starting just before the lock came free.
            if (HandOver(socketName, timeoutMs) == ContactResult::kAnswered) {
                lock->unlock();
                return Claim::kHandedOver;
            }
            return Claim::kClaimed;
        }
        if (lock->error() != QLockFile::LockFailedError) {
            return Claim::kClaimed;  // no lock can be had here: run without one
        }
        if (std::chrono::steady_clock::now() > deadline) {
            return Claim::kNoAnswer;
        }
    }
}

bool StartLockHeld(const QString& lockPath) {
    QLockFile lock(lockPath);
    qint64 pid = 0;
    QString host;
    QString application;
    if (!lock.getLockInfo(&pid, &host, &application) || pid <= 0)
        return false;
    // A lock written on another machine (a shared runtime folder) cannot be
    // checked: it counts as held, and the wait is bounded anyway.
    if (!host.isEmpty() && host != QSysInfo::machineHostName())
        return true;
    return kill(static_cast<pid_t>(pid), 0) == 0 || errno == EPERM;
}

QuitResult QuitRunningCopy(const QString& socketName, const QString& lockPath, int timeoutMs) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    while (true) {
        switch (ContactRunningCopy(socketName, kRequestQuit, timeoutMs, nullptr)) {
            case ContactResult::kAnswered:
                return QuitResult::kAnswered;
            case ContactResult::kNoAnswer:
                return QuitResult::kNoAnswer;
            case ContactResult::kNoRunningCopy:
                break;
        }
        if (!StartLockHeld(lockPath))
            return QuitResult::kNoRunningCopy;
        if (std::chrono::steady_clock::now() > deadline)
            return QuitResult::kStillStarting;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
}

// One caller of the running copy: its descriptor, what it sent so far, and
// the notifier that says when it sends more.
struct InstanceServer::Caller {
    int fd = -1;
    QByteArray received;
    std::unique_ptr<QSocketNotifier> notifier;
    // A caller is let go from its own notifier's signal: the notifier is
    // silenced now and deleted once that signal has returned.
    ~Caller() {
        if (notifier != nullptr) {
            notifier->setEnabled(false);
            notifier.release()->deleteLater();
        }
        if (fd >= 0)
            close(fd);
    }
};

InstanceServer::InstanceServer(Handler handler, QObject* parent)
    : QObject(parent), handler_(std::move(handler)) {}

InstanceServer::~InstanceServer() {
    callers_.clear();
    listener_.reset();
    if (fd_ >= 0) {
        close(fd_);
        // The socket file goes with the copy that listened on it.
        unlink(path_.constData());
    }
}

bool InstanceServer::Listen(const QString& name, QString* error) {
    const auto fail = [error](const QString& what) {
        if (error != nullptr)
            *error = what;
        return false;
    };
    const QByteArray path = SocketPath(name);
    sockaddr_un address{};
    if (!SocketAddress(path, &address))
        return fail(QStringLiteral("the socket name %1 is too long").arg(QFile::decodeName(path)));
    // Made in a private folder beside its place and then moved there, so it
    // is never reachable by other users, even for a moment.
    QByteArray folder = path + ".XXXXXX";
    if (mkdtemp(folder.data()) == nullptr)
        return fail(QStringLiteral("cannot make a folder beside %1: %2")
                        .arg(QFile::decodeName(path), QString::fromLocal8Bit(strerror(errno))));
    const QByteArray staged = folder + "/s";
    sockaddr_un stagedAddress{};
    Descriptor socket{::socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0)};
    const bool made = SocketAddress(staged, &stagedAddress) && socket.fd >= 0 &&
                      bind(socket.fd, reinterpret_cast<const sockaddr*>(&stagedAddress),
                           sizeof(stagedAddress)) == 0 &&
                      chmod(staged.constData(), 0600) == 0 && listen(socket.fd, 16) == 0;
    const int madeError = errno;
    // The caller found nobody answering on this name, so a socket file that
    // is still there belongs to a copy that ended without cleaning up:
    // rename replaces it.
    const bool placed = made && rename(staged.constData(), path.constData()) == 0;
    const int placedError = errno;
    unlink(staged.constData());
    rmdir(folder.constData());
    if (!made || !placed)
        return fail(QStringLiteral("cannot listen on %1: %2")
                        .arg(QFile::decodeName(path),
                             QString::fromLocal8Bit(strerror(made ? placedError : madeError))));
    fd_ = socket.fd;
    socket.fd = -1;
    path_ = path;
    listener_ = std::make_unique<QSocketNotifier>(fd_, QSocketNotifier::Read);
    connect(listener_.get(), &QSocketNotifier::activated, this, &InstanceServer::OnNewConnection);
    return true;
}

void InstanceServer::OnNewConnection() {
    while (true) {
        const int fd = accept4(fd_, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
        if (fd < 0) {
            if (errno == EINTR)
                continue;
            return;  // none left (or none to be had now)
        }
        auto caller = std::make_unique<Caller>();
        caller->fd = fd;
        caller->notifier = std::make_unique<QSocketNotifier>(fd, QSocketNotifier::Read);
        connect(caller->notifier.get(), &QSocketNotifier::activated, this,
                [this, fd] { OnCallerReadable(fd); });
        callers_[fd] = std::move(caller);
    }
}

void InstanceServer::OnCallerReadable(int fd) {
    const auto it = callers_.find(fd);
    if (it == callers_.end())
        return;
    Caller& caller = *it->second;
    const bool open = ReadWhatCame(fd, &caller.received, kMaxLine + 1);
    const bool whole = caller.received.contains('\n');
    // Let go: more than a request of ours, or closed before a whole one came.
    if (caller.received.size() > kMaxLine || (!open && !whole)) {
        callers_.erase(it);
        return;
    }
    if (!whole)
        return;
    const QByteArray request = caller.received.left(caller.received.indexOf('\n')).trimmed();
    // The handler may run a whole command (even one that ends the reader,
    // or runs a dialog's own loop); the caller is heard no more meanwhile,
    // and answered only once the handler has returned.
    std::unique_ptr<Caller> taken = std::move(it->second);
    callers_.erase(it);
    taken->notifier->setEnabled(false);
    const QByteArray reply = handler_(request);
    WriteAll(taken->fd, reply + '\n', Clock::now() + std::chrono::milliseconds(1000));
}

}  // namespace tav::qt
