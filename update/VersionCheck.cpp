/*
 * Runs one version check per start: a socket is opened to the endpoint, the request is sent once
 * connected, each readable piece goes to the VersionReply that decides whether the update window
 * shows, and the check ends by the server's close, an early error or the time limit, each emitting
 * finished. start, the destructor, the early error and the time limit all end through
 * dropConnection, which detaches the socket first so that an abandoned connection never reaches
 * onServerClosed.
 */
#include "update/VersionCheck.h"

#include "update/UpdateWindow.h"

#include <QTcpSocket>
#include <QTimer>
#include <QWidget>

namespace {
// A function-local static shared by every check, so setEndpointForTesting affects only starts made
// after it.
VersionCheck::Endpoint &currentEndpoint() {
    static VersionCheck::Endpoint endpoint;
    return endpoint;
}
} // namespace

VersionCheck::VersionCheck(UpdateWindow *updateWindow, QObject *parent)
    : QObject(parent), m_updateWindow(updateWindow), m_timeout(new QTimer(this)) {
    m_timeout->setSingleShot(true);
    connect(m_timeout, &QTimer::timeout, this, &VersionCheck::onTimeout);
}

VersionCheck::~VersionCheck() {
    dropConnection();
}

void VersionCheck::start(std::function<QString()> runningVersion,
                         std::function<QWidget *()> playerWindow) {
    dropConnection();
    m_runningVersion = std::move(runningVersion);
    m_playerWindow = std::move(playerWindow);
    // Only the flags start fresh; m_reply keeps its collected text across starts.
    m_connected = m_answered = m_newer = false;

    const Endpoint target = endpoint();
    m_socket = new QTcpSocket(this);
    connect(m_socket, &QTcpSocket::connected, this, &VersionCheck::sendRequest);
    connect(m_socket, &QTcpSocket::readyRead, this, &VersionCheck::takePiece);
    connect(m_socket, &QTcpSocket::disconnected, this, &VersionCheck::onServerClosed);
    connect(m_socket, &QTcpSocket::errorOccurred, this, &VersionCheck::onSocketError);
    // The timer starts before connectToHost, so the limit covers the name lookup and the
    // connection too.
    m_timeout->start(target.timeoutMs);
    m_socket->connectToHost(target.host, target.port);
}

bool VersionCheck::isConnectionOpen() const {
    return m_socket && m_socket->state() != QAbstractSocket::UnconnectedState;
}

QByteArray VersionCheck::request() {
    return QByteArray("GET http://") + WebHost + VersionPath +
           " HTTP/1.0\r\n"
           "Accept: */*\r\n"
           "Accept: text/html\r\n"
           "\r\n";
}

int VersionCheck::revisionNumber(const QString &text) {
    return VersionReply::revisionNumber(text);
}

VersionCheck::Endpoint VersionCheck::endpoint() {
    return currentEndpoint();
}

void VersionCheck::setEndpointForTesting(const Endpoint &endpoint) {
    currentEndpoint() = endpoint;
}

void VersionCheck::sendRequest() {
    m_connected = true;
    m_socket->write(request());
}

void VersionCheck::takePiece() {
    // The bytes are taken one character each, as the server's ASCII text.
    const QString piece = QString::fromLatin1(m_socket->readAll());
    if (piece.isEmpty())
        return;
    const bool newer = m_reply.addPiece(piece, m_runningVersion ? m_runningVersion() : QString());
    m_answered = true;
    // Sticky: if collected "7" beats running "5" and a later piece makes it "7ab" (read as 0), the
    // outcome stays Newer.
    m_newer = m_newer || newer;
    emit collectedReplyChanged(m_reply.collected());
    if (newer && m_updateWindow)
        m_updateWindow->Show();
}

void VersionCheck::onServerClosed() {
    m_timeout->stop();
    if (QWidget *player = m_playerWindow ? m_playerWindow() : nullptr)
        player->unsetCursor();
    emit finished(m_newer ? Outcome::Newer : Outcome::Current);
}

// An error once connected (the server's close, a reset) ends in the close handling; one
// before (unknown name, refused, unreachable network) means the server was not reached.
void VersionCheck::onSocketError() {
    // After connecting, an error such as the server's close is followed by disconnected, so
    // onServerClosed alone emits finished.
    if (m_connected)
        return;
    dropConnection();
    emit finished(Outcome::Unreachable);
}

void VersionCheck::onTimeout() {
    dropConnection();
    // Pieces seen with none higher give Current; no piece at all gives Unreachable.
    emit finished(m_newer ? Outcome::Newer : m_answered ? Outcome::Current : Outcome::Unreachable);
}

void VersionCheck::dropConnection() {
    m_timeout->stop();
    if (!m_socket)
        return;
    // Given up, not closed by the server: no close handling runs.
    m_socket->disconnect(this);
    m_socket->abort();
    m_socket->deleteLater();
    m_socket = nullptr;
}
