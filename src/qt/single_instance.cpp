#include "qt/single_instance.h"

#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <thread>

#include <QCryptographicHash>
#include <QDir>
#include <QLocalSocket>
#include <QLockFile>
#include <QPointer>
#include <QSysInfo>
#include <QTimer>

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

ContactResult ContactRunningCopy(const QString& name, const char* request, int timeoutMs,
                                 QByteArray* answer) {
    QLocalSocket socket;
    socket.connectToServer(name);
    if (!socket.waitForConnected(timeoutMs)) {
        return ContactResult::kNoRunningCopy;
    }
    socket.write(QByteArray(request) + '\n');
    if (!socket.waitForBytesWritten(timeoutMs)) {
        return ContactResult::kNoAnswer;
    }
    QByteArray line;
    while (!line.contains('\n')) {
        if (!socket.waitForReadyRead(timeoutMs)) {
            break;
        }
        line += socket.readAll();
    }
    if (!line.contains('\n')) {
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

InstanceServer::InstanceServer(Handler handler, QObject* parent)
    : QObject(parent), handler_(std::move(handler)) {
    server_.setSocketOptions(QLocalServer::UserAccessOption);
    connect(&server_, &QLocalServer::newConnection, this, &InstanceServer::OnNewConnection);
}

bool InstanceServer::Listen(const QString& name, QString* error) {
    if (server_.listen(name)) {
        return true;
    }
    // The caller found nobody answering on this name, so a socket file that
    // is still there belongs to a copy that ended without cleaning up.
    QLocalServer::removeServer(name);
    if (server_.listen(name)) {
        return true;
    }
    if (error != nullptr) {
        *error = server_.errorString();
    }
    return false;
}

void InstanceServer::OnNewConnection() {
    while (QLocalSocket* socket = server_.nextPendingConnection()) {
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        QPointer<QLocalSocket> guard(socket);
        connect(socket, &QLocalSocket::readyRead, this, [this, guard] {
            if (guard.isNull() || !guard->canReadLine()) {
                return;
            }
            const QByteArray request = guard->readLine().trimmed();
            // The handler may run a whole command (even one that ends the
            // reader); answer only once it has returned.
            const QByteArray reply = handler_(request);
            if (!guard.isNull() && guard->state() == QLocalSocket::ConnectedState) {
                guard->write(reply + '\n');
                guard->flush();
                guard->waitForBytesWritten(1000);
            }
        });
    }
}

}  // namespace tav::qt
