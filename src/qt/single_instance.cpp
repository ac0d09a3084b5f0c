#include "qt/single_instance.h"

#include <dirent.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QSocketNotifier>
#include <QTimer>
#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

namespace tav::qt {

namespace {

using Clock = std::chrono::steady_clock;

// A folder of this user's, not reached through a link, that nobody else may
// enter. `tighten`: one of ours that others may enter is closed to them.
bool OwnPrivateFolder(const QByteArray& path, bool tighten) {
    struct stat info {};
    if (path.isEmpty() || lstat(path.constData(), &info) != 0)
        return false;
    if (!S_ISDIR(info.st_mode) || info.st_uid != geteuid())
        return false;
    if ((info.st_mode & 077) == 0)
        return true;
    // Nobody but the owner can swap a folder of the owner's in the sticky
    // temporary folder or in the owner's home, so changing its mode here
    // changes that folder's.
    return tighten && chmod(path.constData(), 0700) == 0;
}

// `tavrelon-<uid>` in `base`, made private, or an empty name.
QString PrivateFolderIn(const QString& base) {
    if (base.isEmpty() || !base.startsWith(u'/'))
        return QString();
    QDir().mkpath(base);
    const QString folder = QDir(base).filePath(QStringLiteral("tavrelon-%1").arg(geteuid()));
    const QByteArray path = QFile::encodeName(folder);
    if (mkdir(path.constData(), 0700) != 0 && errno != EEXIST)
        return QString();
    return OwnPrivateFolder(path, true) ? folder : QString();
}

QString InstanceBaseName(const QString& configDir) {
    // Two names of one folder (a link to it) are one settings file, and so
    // one running copy. A folder that does not exist yet is named by as much
    // of it as does.
    std::error_code ec;
    const std::filesystem::path real =
        std::filesystem::weakly_canonical(QFile::encodeName(configDir).toStdString(), ec);
    const QByteArray name = ec ? QFile::encodeName(QDir::cleanPath(configDir))
                               : QByteArray::fromStdString(real.string());
    const QByteArray hash =
        QCryptographicHash::hash(name, QCryptographicHash::Sha1).toHex().left(12);
    return QStringLiteral("tavrelon-%1-%2").arg(geteuid()).arg(QString::fromLatin1(hash));
}

}  // namespace

QString RunningCopyFolder() {
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    if (runtime.startsWith(u'/') && OwnPrivateFolder(QFile::encodeName(runtime), false))
        return runtime;
    QString folder = PrivateFolderIn(QDir::tempPath());
    if (!folder.isEmpty())
        return folder;
    // The temporary folder's name may be taken by another user: the user's
    // own cache folder cannot be.
    QString cache = qEnvironmentVariable("XDG_CACHE_HOME");
    if (!cache.startsWith(u'/')) {
        const QString home = qEnvironmentVariable("HOME");
        cache = home.startsWith(u'/') ? QDir(home).filePath(QStringLiteral(".cache")) : QString();
    }
    return PrivateFolderIn(cache);
}

QString InstanceSocketName(const QString& configDir) {
    const QString folder = RunningCopyFolder();
    return folder.isEmpty() ? QString() : QDir(folder).filePath(InstanceBaseName(configDir));
}

QString InstanceLockPath(const QString& configDir) {
    const QString socket = InstanceSocketName(configDir);
    return socket.isEmpty() ? QString() : socket + QStringLiteral(".lock");
}

namespace {

// The file of the socket `name`: a bare name lives in the temporary folder.
QByteArray SocketPath(const QString& name) {
    if (name.isEmpty())
        return QByteArray();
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
        const auto room = static_cast<size_t>(std::min<qsizetype>(limit - into->size(), 256));
        const ssize_t n = recv(fd, buffer, room, 0);
        if (n > 0)
            into->append(buffer, n);
        else if (n < 0 && errno == EINTR)
            continue;
        else
            return n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK);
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

// Whether the other end of the connected socket `fd` is this user.
bool PeerIsThisUser(int fd) {
    ucred peer{};
    socklen_t size = sizeof(peer);
    return getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &peer, &size) == 0 && size == sizeof(peer) &&
           peer.uid == geteuid();
}

// A descriptor closed when it goes out of scope.
struct Descriptor {
    int fd = -1;
    ~Descriptor() { Reset(-1); }
    void Reset(int other) {
        if (fd >= 0)
            close(fd);
        fd = other;
    }
};

enum class Connected { kYes, kNobody, kBusy };

// Connects `socket` (made here) to `address` by `deadline`. A listener whose
// queue of calls is full is waited for, in the system while it takes calls
// and with growing pauses in between, as long as the time allows: a copy
// that is starting takes its calls only once it gets to its event loop.
Connected ConnectInTime(Descriptor* socket, const sockaddr_un& address,
                        Clock::time_point deadline) {
    int pauseMs = 5;
    while (true) {
        socket->Reset(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0));
        if (socket->fd < 0)
            return Connected::kNobody;
        // SO_SNDTIMEO bounds a connect that waits for room in the queue (0
        // would wait for ever).
        const int waitMs = std::max(Left(deadline), 1);
        timeval wait{waitMs / 1000, (waitMs % 1000) * 1000};
        setsockopt(socket->fd, SOL_SOCKET, SO_SNDTIMEO, &wait, sizeof(wait));
        if (connect(socket->fd, reinterpret_cast<const sockaddr*>(&address), sizeof(address)) == 0)
            return Connected::kYes;
        if (errno == EINTR)
            continue;
        if (errno != EAGAIN && errno != EINPROGRESS)
            return Connected::kNobody;  // nobody listens (refused, no file)
        const int left = Left(deadline);
        if (left == 0)
            return Connected::kBusy;
        std::this_thread::sleep_for(std::chrono::milliseconds(std::min(pauseMs, left)));
        pauseMs = std::min(pauseMs * 2, 100);
    }
}

}  // namespace

namespace {

enum class Exchange { kAnswered, kNobody, kBusy, kHungUp, kNoAnswer };

// One call: connects, sends `request` and reads the answer line into `*line`
// (its length in `*length`), all by `deadline`.
Exchange CallOnce(const sockaddr_un& address, const char* request, Clock::time_point deadline,
                  QByteArray* line, size_t* length) {
    Descriptor socket;
    switch (ConnectInTime(&socket, address, deadline)) {
        case Connected::kNobody:
            return Exchange::kNobody;
        case Connected::kBusy:
            return Exchange::kBusy;
        case Connected::kYes:
            break;
    }
    // Whoever listens must be this user, or it learns nothing of ours.
    if (!PeerIsThisUser(socket.fd))
        return Exchange::kNobody;
    const int flags = fcntl(socket.fd, F_GETFL);
    if (flags < 0 || fcntl(socket.fd, F_SETFL, flags | O_NONBLOCK) != 0)
        return Exchange::kNoAnswer;
    line->clear();
    // A copy that hung up before the request was all sent took this caller
    // for a silent one.
    if (!WriteAll(socket.fd, QByteArray(request) + '\n', deadline))
        return Left(deadline) > 0 ? Exchange::kHungUp : Exchange::kNoAnswer;
    while (true) {
        const bool open = ReadWhatCame(socket.fd, line, kMaxRequestLine);
        const RequestLine found = FindRequestLine(line->constData(), line->size(), length);
        if (found == RequestLine::kWhole)
            return Exchange::kAnswered;
        // Closed without a word: let go as silent (this process may have
        // been kept from sending by a crowded machine), not an answer.
        if (!open && line->isEmpty())
            return Exchange::kHungUp;
        // Closed within an answer, an answer that is none of ours, or
        // nothing in time.
        if (!open || found == RequestLine::kTooLong || !WaitFor(socket.fd, POLLIN, deadline))
            return Exchange::kNoAnswer;
    }
}

}  // namespace

ContactResult ContactRunningCopy(const QString& name, const char* request, int timeoutMs,
                                 QByteArray* answer) {
    const Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
    const QByteArray path = SocketPath(name);
    sockaddr_un address{};
    if (!SocketAddress(path, &address))
        return ContactResult::kNoRunningCopy;
    // Only a socket of this user's can be the running copy's; anything else
    // there is nobody (and is replaced when this process listens).
    struct stat info {};
    if (lstat(path.constData(), &info) != 0 || !S_ISSOCK(info.st_mode) || info.st_uid != geteuid())
        return ContactResult::kNoRunningCopy;
    QByteArray line;
    size_t length = 0;
    int pauseMs = 5;
    while (true) {
        switch (CallOnce(address, request, deadline, &line, &length)) {
            case Exchange::kAnswered:
                if (answer != nullptr)
                    *answer = line.left(static_cast<qsizetype>(length));
                return ContactResult::kAnswered;
            case Exchange::kNobody:
                return ContactResult::kNoRunningCopy;
            case Exchange::kBusy:
            case Exchange::kNoAnswer:
                return ContactResult::kNoAnswer;
            case Exchange::kHungUp:
                break;
        }
        // Called again while the time allows: the copy heard nothing of this
        // call, so asking again does nothing twice.
        const int left = Left(deadline);
        if (left == 0)
            return ContactResult::kNoAnswer;
        std::this_thread::sleep_for(std::chrono::milliseconds(std::min(pauseMs, left)));
        pauseMs = std::min(pauseMs * 2, 100);
    }
}

StartLock::StartLock(QString path) : path_(QFile::encodeName(path)) {}

StartLock::~StartLock() {
    Unlock();
}

StartLock::Try StartLock::TryLock() {
    if (fd_ >= 0)
        return Try::kTaken;
    if (path_.isEmpty())
        return Try::kUnavailable;
    for (int attempt = 0; attempt < 2; ++attempt) {
        // Never through a link, and never waiting on a pipe put there.
        Descriptor file{
            open(path_.constData(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK, 0600)};
        // ELOOP: a link there; EACCES: another user's file.
        if (file.fd < 0 && errno != ELOOP && errno != EACCES)
            return Try::kUnavailable;
        struct stat info {};
        const bool ours = file.fd >= 0 && fstat(file.fd, &info) == 0 && S_ISREG(info.st_mode) &&
                          info.st_uid == geteuid();
        if (!ours) {
            // Not this user's lock file: removed and made again, where it
            // can be (it cannot in another user's sticky folder).
            if (unlink(path_.constData()) != 0)
                return Try::kUnavailable;
            continue;
        }
        struct flock whole {};
        whole.l_type = F_WRLCK;
        whole.l_whence = SEEK_SET;
        if (fcntl(file.fd, F_OFD_SETLK, &whole) != 0)
            return errno == EAGAIN || errno == EACCES ? Try::kHeld : Try::kUnavailable;
        // The holder's process id, for people and tests looking at it.
        const QByteArray pid = QByteArray::number(getpid()) + '\n';
        if (ftruncate(file.fd, 0) == 0) {
            [[maybe_unused]] const ssize_t n =
                pwrite(file.fd, pid.constData(), static_cast<size_t>(pid.size()), 0);
        }
        fd_ = file.fd;
        file.fd = -1;
        return Try::kTaken;
    }
    return Try::kUnavailable;
}

void StartLock::Unlock() {
    if (fd_ < 0)
        return;
    // Emptied while still held, so that no process id outlives its holder.
    [[maybe_unused]] const int emptied = ftruncate(fd_, 0);
    close(fd_);
    fd_ = -1;
}

bool StartLockHeld(const QString& lockPath) {
    if (lockPath.isEmpty())
        return false;
    Descriptor file{open(QFile::encodeName(lockPath).constData(),
                         O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK)};
    struct stat info {};
    if (file.fd < 0 || fstat(file.fd, &info) != 0 || !S_ISREG(info.st_mode) ||
        info.st_uid != geteuid())
        return false;
    struct flock probe {};
    probe.l_type = F_RDLCK;
    probe.l_whence = SEEK_SET;
    return fcntl(file.fd, F_OFD_GETLK, &probe) == 0 && probe.l_type != F_UNLCK;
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

// Time enough for one exchange, even near the end of a longer wait.
constexpr int kLeastExchangeMs = 500;

}  // namespace

Claim BecomeTheRunningCopy(const QString& socketName, StartLock* lock, int timeoutMs) {
    const auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
    int pauseMs = 10;
    while (true) {
        switch (HandOver(socketName, std::max(Left(deadline), kLeastExchangeMs))) {
            case ContactResult::kAnswered:
                return Claim::kHandedOver;
            case ContactResult::kNoAnswer:
                return Claim::kNoAnswer;
            case ContactResult::kNoRunningCopy:
                break;
        }
        // Nobody takes over: take the lock, or wait for whoever holds it (a
        // copy that is starting, or ending) to listen or to go.
        switch (lock->TryLock()) {
            case StartLock::Try::kTaken:
                // Someone may have finished starting just before the lock came free.
                if (HandOver(socketName, kLeastExchangeMs) == ContactResult::kAnswered) {
                    lock->Unlock();
                    return Claim::kHandedOver;
                }
                return Claim::kClaimed;
            case StartLock::Try::kUnavailable:
                return Claim::kClaimed;  // no lock can be had here: run without one
            case StartLock::Try::kHeld:
                break;
        }
        if (Clock::now() > deadline)
            return Claim::kNoAnswer;
        std::this_thread::sleep_for(std::chrono::milliseconds(pauseMs));
        pauseMs = std::min(pauseMs * 2, 100);
    }
}

namespace {

// After "bye": waits (until `deadline`) for the copy to be gone, its settings
// saved, as its start lock tells; a copy that is ending behind a message box
// (its settings could not be saved) says so and is not waited for.
void WaitUntilGone(const QString& socketName, const QString& lockPath, Clock::time_point deadline) {
    while (StartLockHeld(lockPath) && Clock::now() < deadline) {
        QByteArray state;
        if (ContactRunningCopy(socketName, kRequestState, std::min(Left(deadline), 300), &state) ==
                ContactResult::kAnswered &&
            state == kAnswerEnding)
            return;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
}

}  // namespace

QuitResult QuitRunningCopy(const QString& socketName, const QString& lockPath, int timeoutMs,
                           const std::function<bool()>& startingCopy) {
    const auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
    while (true) {
        QByteArray answer;
        switch (ContactRunningCopy(socketName, kRequestQuit,
                                   std::max(Left(deadline), kLeastExchangeMs), &answer)) {
            case ContactResult::kAnswered:
                if (answer == kAnswerEnding)
                    return QuitResult::kEnding;
                if (answer == kAnswerBye)
                    WaitUntilGone(socketName, lockPath, deadline);
                return QuitResult::kAnswered;
            case ContactResult::kNoAnswer:
                return QuitResult::kNoAnswer;
            case ContactResult::kNoRunningCopy:
                break;
        }
        // Nobody listens: a copy may hold the lock and not listen yet, or
        // have been launched a moment ago and not have reached the lock.
        if (!StartLockHeld(lockPath) && !(startingCopy && startingCopy()))
            return QuitResult::kNoRunningCopy;
        if (Clock::now() > deadline)
            return QuitResult::kStillStarting;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
}

namespace {

// The fields of /proc/PID/stat after the command's name: [0] is the state,
// [19] the start time in clock ticks. Empty when it cannot be read.
std::vector<std::string> ProcessStat(const std::string& pid) {
    QFile file(QString::fromStdString("/proc/" + pid + "/stat"));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    const QByteArray text = file.read(4096);
    const qsizetype close = text.lastIndexOf(')');
    if (close < 0)
        return {};
    std::vector<std::string> fields;
    for (const QByteArray& field : text.mid(close + 1).simplified().split(' '))
        fields.push_back(field.toStdString());
    return fields.size() > 19 ? fields : std::vector<std::string>{};
}

}  // namespace

bool AnotherCopyJustStarted(const QByteArray& exePath, int withinMs) {
    // Start times are clock ticks since boot: "now" is the time since boot.
    QFile uptime(QStringLiteral("/proc/uptime"));
    if (exePath.isEmpty() || !uptime.open(QIODevice::ReadOnly))
        return false;
    const double sinceBoot = uptime.readLine().split(' ').value(0).toDouble();
    const long ticks = sysconf(_SC_CLK_TCK);
    const auto earliest = static_cast<long long>((sinceBoot - withinMs / 1000.0) * ticks);
    DIR* proc = opendir("/proc");
    if (proc == nullptr)
        return false;
    const std::string ownPid = std::to_string(getpid());
    bool found = false;
    while (const dirent* entry = readdir(proc)) {
        const std::string pid = entry->d_name;
        if (pid.empty() || pid.find_first_not_of("0123456789") != std::string::npos ||
            pid == ownPid)
            continue;
        struct stat info {};
        if (stat(("/proc/" + pid).c_str(), &info) != 0 || info.st_uid != geteuid())
            continue;
        char exe[4096];
        const ssize_t n = readlink(("/proc/" + pid + "/exe").c_str(), exe, sizeof(exe));
        if (n <= 0 || QByteArray(exe, n) != exePath)
            continue;
        const std::vector<std::string> fields = ProcessStat(pid);
        if (fields.empty() || fields[0] == "Z" || fields[0] == "X")
            continue;
        if (std::atoll(fields[19].c_str()) >= earliest) {
            found = true;
            break;
        }
    }
    closedir(proc);
    return found;
}

// One caller of the running copy: its descriptor, what it sent so far, the
// notifier that says when it sends more, and the timer that lets it go when
// it says nothing.
struct InstanceServer::Caller {
    int fd = -1;
    QByteArray received;
    std::unique_ptr<QSocketNotifier> notifier;
    std::unique_ptr<QTimer> timer;
    // A caller is let go from its own notifier's or timer's signal: they are
    // silenced now and deleted once that signal has returned.
    ~Caller() {
        if (notifier != nullptr) {
            notifier->setEnabled(false);
            notifier.release()->deleteLater();
        }
        if (timer != nullptr) {
            timer->stop();
            timer.release()->deleteLater();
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
    resume_.reset();
    if (fd_ >= 0) {
        close(fd_);
        // The socket file goes with the copy that listened on it.
        unlink(path_.constData());
    }
}

namespace {

// Removes the folders `path`.XXXXXX that a copy of this user's, killed while
// it made its socket, left beside it (the caller holds the start lock, so
// none of them is being used).
void RemoveLeftovers(const QByteArray& path) {
    const qsizetype slash = path.lastIndexOf('/');
    const QByteArray folder = slash <= 0 ? QByteArray("/") : path.left(slash);
    const QByteArray prefix = path.mid(slash + 1) + '.';
    DIR* dir = opendir(folder.constData());
    if (dir == nullptr)
        return;
    while (const dirent* entry = readdir(dir)) {
        const QByteArray name(entry->d_name);
        if (!name.startsWith(prefix) || name.size() != prefix.size() + 6)
            continue;
        const QByteArray leftover = folder + '/' + name;
        struct stat info {};
        if (lstat(leftover.constData(), &info) != 0 || !S_ISDIR(info.st_mode) ||
            info.st_uid != geteuid())
            continue;
        unlink((leftover + "/s").constData());
        rmdir(leftover.constData());
    }
    closedir(dir);
}

}  // namespace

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
    RemoveLeftovers(path);
    // Made in a private folder beside its place and then moved there, so it
    // is never reachable by other users, even for a moment.
    QByteArray folder = path + ".XXXXXX";
    if (mkdtemp(folder.data()) == nullptr)
        return fail(QStringLiteral("cannot make a folder beside %1: %2")
                        .arg(QFile::decodeName(path), QString::fromLocal8Bit(strerror(errno))));
    const QByteArray staged = folder + "/s";
    sockaddr_un stagedAddress{};
    Descriptor socket{::socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0)};
    // A queue long enough for many launches at once (the system caps it).
    const bool made = SocketAddress(staged, &stagedAddress) && socket.fd >= 0 &&
                      bind(socket.fd, reinterpret_cast<const sockaddr*>(&stagedAddress),
                           sizeof(stagedAddress)) == 0 &&
                      chmod(staged.constData(), 0600) == 0 && listen(socket.fd, SOMAXCONN) == 0;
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
    resume_ = std::make_unique<QTimer>();
    resume_->setSingleShot(true);
    connect(resume_.get(), &QTimer::timeout, this, &InstanceServer::ResumeListening);
    return true;
}

void InstanceServer::PauseListening() {
    listener_->setEnabled(false);
    resume_->start(100);
}

void InstanceServer::ResumeListening() {
    if (listener_ != nullptr && callers_.size() < static_cast<size_t>(kMaxCallers))
        listener_->setEnabled(true);
}

void InstanceServer::OnNewConnection() {
    while (callers_.size() < static_cast<size_t>(kMaxCallers)) {
        const int fd = accept4(fd_, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
        if (fd < 0) {
            if (errno == EINTR || errno == ECONNABORTED)
                continue;
            // Out of descriptors (or memory): the call stays queued, and the
            // socket stays readable; waiting for it again at once would spin.
            if (errno == EMFILE || errno == ENFILE || errno == ENOBUFS || errno == ENOMEM)
                PauseListening();
            return;  // none left (or none to be had now)
        }
        if (!PeerIsThisUser(fd)) {
            close(fd);
            continue;
        }
        auto caller = std::make_unique<Caller>();
        caller->fd = fd;
        caller->notifier = std::make_unique<QSocketNotifier>(fd, QSocketNotifier::Read);
        connect(caller->notifier.get(), &QSocketNotifier::activated, this,
                [this, fd] { Hear(fd, false); });
        caller->timer = std::make_unique<QTimer>();
        caller->timer->setSingleShot(true);
        connect(caller->timer.get(), &QTimer::timeout, this, [this, fd] { Hear(fd, true); });
        caller->timer->start(kCallerTimeoutMs);
        callers_[fd] = std::move(caller);
    }
    // As many callers as are heard at once: the rest wait in the queue
    // until one of them goes.
    listener_->setEnabled(false);
}

void InstanceServer::LetGo(int fd) {
    callers_.erase(fd);
    if (!resume_->isActive())
        ResumeListening();
}

void InstanceServer::Hear(int fd, bool timeUp) {
    const auto it = callers_.find(fd);
    if (it == callers_.end())
        return;
    Caller& caller = *it->second;
    // Read first even when the time is up: a request that came while this
    // copy was busy elsewhere (its timer and the caller's words both waiting
    // for the loop) was said in time.
    const bool open = ReadWhatCame(fd, &caller.received, kMaxRequestLine);
    size_t length = 0;
    const RequestLine found =
        FindRequestLine(caller.received.constData(), caller.received.size(), &length);
    // Let go: more than a request of ours, closed before a whole one came,
    // or silent for too long.
    if (found == RequestLine::kTooLong || (found != RequestLine::kWhole && (!open || timeUp))) {
        LetGo(fd);
        return;
    }
    if (found != RequestLine::kWhole)
        return;
    const QByteArray request = caller.received.left(static_cast<qsizetype>(length));
    // The handler may run a whole command (even one that ends the reader,
    // or runs a dialog's own loop); the caller is heard no more meanwhile,
    // and answered only once the handler has returned.
    std::unique_ptr<Caller> taken = std::move(it->second);
    callers_.erase(it);
    taken->notifier->setEnabled(false);
    taken->timer->stop();
    if (!resume_->isActive())
        ResumeListening();
    const QByteArray reply = handler_(request);
    WriteAll(taken->fd, reply + '\n', Clock::now() + std::chrono::milliseconds(1000));
}

}  // namespace tav::qt
