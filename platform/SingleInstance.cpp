#include "platform/SingleInstance.h"

#include <QDir>
#include <QLocalServer>
#include <QLocalSocket>
#include <QStandardPaths>

namespace {
constexpr int AnswerMs = 1000;
const QByteArray ActivateRequest = "activate\n";
} // namespace

SingleInstance::SingleInstance(const QString &title, QObject *parent)
    : QObject(parent), m_title(title) {}

SingleInstance::~SingleInstance() = default;

QString SingleInstance::socketPath() const {
    QString folder = qEnvironmentVariable("XDG_RUNTIME_DIR");
    if (folder.isEmpty())
        folder = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    return QDir(folder).filePath(m_title + QStringLiteral(".instance"));
}

bool SingleInstance::activateRunning() {
    QLocalSocket socket;
    socket.connectToServer(socketPath());
    if (!socket.waitForConnected(AnswerMs))
        return false;
    socket.write(ActivateRequest);
    socket.waitForBytesWritten(AnswerMs);
    socket.disconnectFromServer();
    return true;
}

bool SingleInstance::listen() {
    if (m_server)
        return true;
    auto *server = new QLocalServer(this);
    server->setSocketOptions(QLocalServer::UserAccessOption);
    if (!server->listen(socketPath())) {
        if (server->serverError() != QAbstractSocket::AddressInUseError) {
            delete server;
            return true;
        }
        // Nobody answered a moment ago, so the socket file is stale, unless a starting
        // instance has just made it.
        if (activateRunning()) {
            delete server;
            return false;
        }
        QLocalServer::removeServer(socketPath());
        if (!server->listen(socketPath())) {
            delete server;
            return true;
        }
    }
    connect(server, &QLocalServer::newConnection, this, [this] {
        while (QLocalSocket *client = m_server->nextPendingConnection()) {
            connect(client, &QLocalSocket::readyRead, this, [this, client] {
                if (client->canReadLine() && client->readLine() == ActivateRequest)
                    emit activationRequested();
            });
            connect(client, &QLocalSocket::disconnected, client, &QObject::deleteLater);
            if (client->bytesAvailable() > 0)
                emit client->readyRead();
        }
    });
    m_server = server;
    return true;
}
