// One running reader per settings folder.
//
// The first reader listens on a per-user Unix socket whose name is derived
// from the settings folder, so two readers never write one registry file,
// while a test with its own XDG_CONFIG_HOME gets a reader of its own. A later
// launch (or `tavrelon --quit`) connects, sends one request line and waits
// for the running copy to answer after it has acted on it.
#pragma once

#include <QByteArray>
#include <QObject>
#include <QString>
#include <functional>
#include <map>
#include <memory>

class QLockFile;
class QSocketNotifier;

namespace tav::qt {

// Requests a second process can make of the running copy.
inline constexpr char kRequestLaunch[] = "launch";
inline constexpr char kRequestQuit[] = "quit";
// The running copy's answers: to a launch, "today" after showing today's
// lesson, "busy" when a dialog is in front and the launch is left to it,
// "raised" after bringing its window to the front; "bye" to a quit it acts
// on; "starting" while its window is not yet made (a quit is kept for when
// it is); "ending" once its window is gone and it is about to end; and
// "unknown" to any other request.
inline constexpr char kAnswerToday[] = "today";
inline constexpr char kAnswerBusy[] = "busy";
inline constexpr char kAnswerRaised[] = "raised";
inline constexpr char kAnswerBye[] = "bye";
inline constexpr char kAnswerStarting[] = "starting";
inline constexpr char kAnswerEnding[] = "ending";
inline constexpr char kAnswerUnknown[] = "unknown";

// The socket name for the settings folder `configDir`.
QString InstanceSocketName(const QString& configDir);

// The start lock beside that socket: in the per-user runtime folder, else
// the temporary folder (never the settings folder, which may not be
// writable, nor the current folder).
QString InstanceLockPath(const QString& configDir);

enum class ContactResult {
    kNoRunningCopy,  // nobody listens: this process may become the running copy
    kAnswered,       // the running copy acted on the request and answered
    kNoAnswer,       // somebody listens but did not answer in time
};

// Sends `request` to the running copy listening on `name` and waits up to
// `timeoutMs` for its answer line, stored in `*answer` (out, may be null).
ContactResult ContactRunningCopy(const QString& name, const char* request, int timeoutMs,
                                 QByteArray* answer);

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
Claim BecomeTheRunningCopy(const QString& socketName, QLockFile* lock, int timeoutMs);

enum class QuitResult {
    kAnswered,       // the running copy took the request (it ends, or ends once shown)
    kNoRunningCopy,  // nobody listens and nobody holds the start lock
    kNoAnswer,       // somebody listens but did not answer in time
    kStillStarting,  // a copy holds the start lock but did not listen in time
};

// Asks the running copy on `socketName` to quit. A copy that holds the
// start lock at `lockPath` but does not listen yet (it is still starting,
// or took over a socket left by a copy that was killed) is waited for until
// it listens, for up to `timeoutMs`, so that a quit sent right after a
// launch is never lost.
QuitResult QuitRunningCopy(const QString& socketName, const QString& lockPath, int timeoutMs);

// Whether a live process holds the start lock at `lockPath`. The lock is
// only looked at, never taken, so a starting copy is not held up by it.
bool StartLockHeld(const QString& lockPath);

// The running copy's side: listens on the socket and hands each request line
// to the handler, whose result is sent back as the answer. Requests are
// handled on the GUI thread, one at a time, from the event loop.
class InstanceServer : public QObject {
  public:
    using Handler = std::function<QByteArray(const QByteArray& request)>;

    explicit InstanceServer(Handler handler, QObject* parent = nullptr);
    // Stops listening and removes the socket file.
    ~InstanceServer() override;

    // Starts listening on `name` (a path, or a bare name in the temporary
    // folder), readable and writable by this user only, replacing a socket
    // left behind by a copy that crashed. Returns false (with `*error` set)
    // when that fails.
    bool Listen(const QString& name, QString* error);

  private:
    struct Caller;

    void OnNewConnection();
    void OnCallerReadable(int fd);

    Handler handler_;
    int fd_ = -1;
    QByteArray path_;
    std::unique_ptr<QSocketNotifier> listener_;
    std::map<int, std::unique_ptr<Caller>> callers_;
};

}  // namespace tav::qt
