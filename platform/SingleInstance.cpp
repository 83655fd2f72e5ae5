#include "platform/SingleInstance.h"

#include <QDir>
#include <QFileInfo>
#include <QLocalServer>
#include <QLocalSocket>
#include <QStandardPaths>

namespace {
constexpr int AnswerMs = 1000;
const QByteArray ActivateRequest = "activate\n";
const QByteArray OpenPrefix = "open ";

// A file that cannot travel in one request line is not handed over; the running instance
// still comes to the front.
QByteArray requestFor(const QString &file) {
    if (file.isEmpty())
        return ActivateRequest;
    const QByteArray request =
        OpenPrefix + QFileInfo(file).absoluteFilePath().toUtf8() + QByteArray("\n");
    if (request.size() > SingleInstance::MaxRequest || request.count('\n') != 1)
        return ActivateRequest;
    return request;
}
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

bool SingleInstance::activateRunning(const QString &file) {
    QLocalSocket socket;
    socket.connectToServer(socketPath());
    if (!socket.waitForConnected(AnswerMs))
        return false;
    socket.write(requestFor(file));
    socket.waitForBytesWritten(AnswerMs);
    socket.disconnectFromServer();
    return true;
}

bool SingleInstance::listen(const QString &file) {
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
        if (activateRunning(file)) {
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
            connect(client, &QLocalSocket::readyRead, this,
                    [this, client] { readRequest(client); });
            connect(client, &QLocalSocket::disconnected, client, &QObject::deleteLater);
            if (client->bytesAvailable() > 0)
                emit client->readyRead();
        }
    });
    m_server = server;
    return true;
}

void SingleInstance::readRequest(QLocalSocket *client) {
    if (!client->canReadLine()) {
        if (client->bytesAvailable() >= MaxRequest)
            client->abort();
        return;
    }
    const QByteArray request = client->readLine(MaxRequest + 1);
    client->disconnectFromServer();
    if (request == ActivateRequest) {
        emit activationRequested();
        return;
    }
    if (!request.startsWith(OpenPrefix) || !request.endsWith('\n'))
        return;
    const QString path = QString::fromUtf8(request.mid(OpenPrefix.size()).chopped(1));
    const QFileInfo info(path);
    if (info.isAbsolute() && (info.isFile() || !info.exists()))
        emit fileHandedOver(info.absoluteFilePath());
    else
        emit activationRequested();
}
