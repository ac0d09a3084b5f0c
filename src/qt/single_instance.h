// One running reader per settings folder.
//
// The first reader listens on a Unix socket whose name is derived from the
// settings folder, so two readers never write one registry file, while a
// test with its own XDG_CONFIG_HOME gets a reader of its own. A later launch
// (or `tavrelon --quit`) connects, sends one request line and waits for the
// running copy to answer after it has acted on it.
//
// Another user of the machine must not be able to stand in for the running
// copy or keep it from starting: the socket and the start lock live in a
// folder only this user can enter, and both sides of every connection check
// that the other side is this user.
#pragma once

#include <QByteArray>
#include <QObject>
#include <QString>
#include <functional>
#include <map>
#include <memory>

#include "app/running_copy.h"

class QSocketNotifier;
class QTimer;

namespace tav::qt {

// The folder for the running copy's files: $XDG_RUNTIME_DIR when it is a
// folder of this user's that nobody else may enter; else `tavrelon-<uid>` in
// the temporary folder, then in the user's cache folder, made with mode 0700
// or, when it is there already, used only if it is this user's own folder
// (not a link) that nobody else may enter. Empty when there is none: the
// reader then runs without looking for another copy.
QString RunningCopyFolder();

// The socket name for the settings folder `configDir` (named by its real
// path, so that two names of one folder give one running copy); empty when
// there is no RunningCopyFolder.
QString InstanceSocketName(const QString& configDir);

// The start lock beside that socket; empty when there is no folder for it.
QString InstanceLockPath(const QString& configDir);

enum class ContactResult {
    kNoRunningCopy,  // nobody (of this user) listens: this process may become the running copy
    kAnswered,       // the running copy acted on the request and answered
    kNoAnswer,       // somebody listens but did not answer in time
};

// Sends `request` to the running copy listening on `name` and waits up to
// `timeoutMs` for its answer line, stored in `*answer` (out, may be null).
// A copy whose calls queue up (its backlog is full while it starts) is
// waited for within the time; a socket file that is not this user's, or a
// listener that is another user, counts as nobody.
ContactResult ContactRunningCopy(const QString& name, const char* request, int timeoutMs,
                                 QByteArray* answer);

// The start lock: a file locked (an open-file lock, released by the system
// when the process ends however it ends) for as long as a copy starts and
// runs. Opened without following a link; a file there that is not this
// user's regular file is removed and made again.
class StartLock {
  public:
    explicit StartLock(QString path);
    ~StartLock();
    StartLock(const StartLock&) = delete;
    StartLock& operator=(const StartLock&) = delete;

    enum class Try {
        kTaken,        // this process holds it now
        kHeld,         // another process holds it
        kUnavailable,  // no lock can be had here (no folder, not writable, ...)
    };
    // Tries once, without waiting. A lock taken holds this process's id.
    Try TryLock();
    bool isLocked() const { return fd_ >= 0; }
    void Unlock();

  private:
    QByteArray path_;
    int fd_ = -1;
};

// Whether a live process holds the start lock at `lockPath`. The lock is
// only looked at, never taken, so a starting copy is not held up by it. A
// file that is not this user's regular file counts as no lock.
bool StartLockHeld(const QString& lockPath);

enum class Claim {
    kClaimed,     // this process is the running copy (holding `lock` when it could be had)
    kHandedOver,  // the running copy took the launch over; this process ends
    kNoAnswer,    // a copy runs but did not answer in time
};

// Makes this process the running copy for the socket `socketName`, or hands
// the launch over to the one that is. The lock closes the gap between
// finding nobody and listening, so two launches at the same moment never
// both run (and both write the settings at exit); the caller holds it for
// the life of the process, so a copy that is ending keeps it until it is
// gone, and a launch that meets one ("ending") waits for it and then runs.
// A lock that cannot be made at all (no writable folder for it) does not
// keep the reader from running. Waits at most about `timeoutMs`.
Claim BecomeTheRunningCopy(const QString& socketName, StartLock* lock, int timeoutMs);

enum class QuitResult {
    kAnswered,       // the running copy took the request (it ends, or ends once shown)
    kEnding,         // the running copy is already on its way out
    kNoRunningCopy,  // nobody listens and nobody holds the start lock
    kNoAnswer,       // somebody listens but did not answer in time
    kStillStarting,  // a copy holds the start lock but did not listen in time
};

// Asks the running copy on `socketName` to quit, and once it has said "bye"
// waits (within the time) until it is gone, so that its settings are saved
// when this returns; one that is ending behind a message box is not waited
// for. A copy that holds the
// start lock at `lockPath` but does not listen yet (it is still starting,
// or took over a socket left by a copy that was killed) is waited for until
// it listens, for up to `timeoutMs`; so is a copy of this program, of this
// user, started just now that has not taken the lock yet (`startingCopy`
// tells whether one is there). A quit sent right after a launch is never lost.
QuitResult QuitRunningCopy(const QString& socketName, const QString& lockPath, int timeoutMs,
                           const std::function<bool()>& startingCopy = nullptr);

// Whether another process of this user runs the executable at `exePath` and
// was started no more than `withinMs` ago: a launch that may not have
// reached its start lock yet.
bool AnotherCopyJustStarted(const QByteArray& exePath, int withinMs);

// The running copy's side: listens on the socket and hands each request line
// to the handler, whose result is sent back as the answer. Requests are
// handled on the GUI thread, one at a time, from the event loop (a nested one
// included). At most kMaxCallers callers are heard at once; the rest wait in
// the socket's queue. A caller that has not sent a whole request within
// kCallerTimeoutMs, or that is another user, is let go.
class InstanceServer : public QObject {
  public:
    using Handler = std::function<QByteArray(const QByteArray& request)>;
    static constexpr int kMaxCallers = 32;
    static constexpr int kCallerTimeoutMs = 800;

    explicit InstanceServer(Handler handler, QObject* parent = nullptr);
    // Stops listening and removes the socket file.
    ~InstanceServer() override;

    // Starts listening on `name` (a path, or a bare name in the temporary
    // folder), readable and writable by this user only, replacing a socket
    // left behind by a copy that crashed (and the folders a copy killed
    // while it made its socket left beside it). Returns false (with
    // `*error` set) when that fails.
    bool Listen(const QString& name, QString* error);

    // How many callers are being heard now (for tests).
    int callers() const { return static_cast<int>(callers_.size()); }

  private:
    struct Caller;

    void OnNewConnection();
    // Reads what caller `fd` said and answers a whole request; lets it go
    // when it said too much, hung up, or (`timeUp`) has said nothing whole.
    void Hear(int fd, bool timeUp);
    void LetGo(int fd);
    // Stops taking calls for a moment (no descriptor to take one with).
    void PauseListening();
    void ResumeListening();

    Handler handler_;
    int fd_ = -1;
    QByteArray path_;
    std::unique_ptr<QSocketNotifier> listener_;
    std::unique_ptr<QTimer> resume_;
    std::map<int, std::unique_ptr<Caller>> callers_;
};

}  // namespace tav::qt
