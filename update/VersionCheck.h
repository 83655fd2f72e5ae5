#pragma once

#include "update/VersionReply.h"

#include <QByteArray>
#include <QObject>
#include <QPointer>
#include <QString>
#include <functional>

class QTcpSocket;
class QTimer;
class QWidget;
class UpdateWindow;

// The check for a newer revision, made once at start-up and again when the user asks:
// one HTTP/1.0 request for the version file on the maker's server. The last three
// characters of every piece of the reply are collected (collectedReply), and after each
// piece the whole collection, read as a number, is compared with the running revision;
// a higher number shows the update window. The check itself shows nothing else: an
// unreachable or unknown server, a refused connection and a reply that is not a number
// only end it with an outcome that the one who asked may tell. A reply that never ends
// is given up after a time limit, so the connection never stays open for the rest of
// the run.
//
// Asynchronous, user-interface thread only: start returns at once (the name lookup and
// the connection run in the background) and the rest runs in the socket's signals.
class VersionCheck : public QObject {
    Q_OBJECT
public:
    // The version file is served over plain HTTP.
    static constexpr quint16 HttpPort = 80;
    // A server that has not finished by then is taken as never finishing.
    static constexpr int DefaultTimeoutMs = 30000;

    // Where the request goes and what it names: the connection uses the bare domain,
    // the request line the web host.
    struct Endpoint {
        QString host = QStringLiteral("harbex.example");
        quint16 port = HttpPort;
        // Time from start until an unfinished exchange is given up.
        int timeoutMs = DefaultTimeoutMs;
    };
    static constexpr const char *WebHost = "www.harbex.example";
    static constexpr const char *VersionPath = "/Downloads/version.txt";

    // How a check ended. Unreachable: no connection was made, or the server said nothing
    // before the time limit.
    enum class Outcome { Newer, Current, Unreachable };
    Q_ENUM(Outcome)

    // updateWindow is shown when the server's number is higher; it must outlive the check.
    explicit VersionCheck(UpdateWindow *updateWindow, QObject *parent = nullptr);
    ~VersionCheck() override;

    // Connects to the server. runningVersion gives the running revision as decimal text
    // (the player's revision field) and is read after every piece; playerWindow gives
    // the window whose mouse pointer goes back to the arrow when the server closes.
    // Either may be empty or answer nothing. A second start drops the first connection
    // and asks again; the collected text is kept.
    void start(std::function<QString()> runningVersion, std::function<QWidget *()> playerWindow);

    // The characters kept from the reply so far.
    QString collectedReply() const { return m_reply.collected(); }
    bool isConnectionOpen() const;

    // The request, byte for byte.
    static QByteArray request();
    // A revision as a 16-bit signed number; blanks and line breaks around the digits are
    // skipped, and anything that is not such a number (also beyond 32767) gives 0.
    static int revisionNumber(const QString &text);

    // Tests point the check at a server of their own, on 127.0.0.1, and shorten the time
    // limit; the default endpoint is the maker's.
    static Endpoint endpoint();
    static void setEndpointForTesting(const Endpoint &endpoint);

signals:
    // collectedReply grew by one piece's characters.
    void collectedReplyChanged(const QString &text);
    // The check of the last start ended; once per start, never for a start that a later
    // start or the destructor cut short.
    void finished(VersionCheck::Outcome outcome);

private:
    void sendRequest();
    void takePiece();
    void onServerClosed();
    void onSocketError();
    void onTimeout();
    void dropConnection();

    UpdateWindow *m_updateWindow;
    std::function<QString()> m_runningVersion;
    std::function<QWidget *()> m_playerWindow;
    QTcpSocket *m_socket = nullptr;
    QTimer *m_timeout = nullptr;
    VersionReply m_reply;
    // What the running start has seen: a connection, a piece, a higher number.
    bool m_connected = false;
    bool m_answered = false;
    bool m_newer = false;
};
