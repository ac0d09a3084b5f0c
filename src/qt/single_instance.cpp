#include "qt/single_instance.h"

#include <unistd.h>

#include <QCryptographicHash>
#include <QDir>
#include <QLocalSocket>
#include <QPointer>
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
