#include "platform/SingleInstance.h"

#include <QByteArrayList>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocalSocket>
#include <QSocketNotifier>
#include <QThread>
#include <QTimer>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>
#include <utility>

namespace {
constexpr int AnswerMs = 1000;
// A starting instance that holds the lock makes its socket within moments; one that has
// not answered by then is stuck, and this one runs unguarded rather than wait for it.
constexpr int HandOverWaitMs = 3000;
// How often the lock and the socket are tried again while another instance starts.
constexpr int RetryMs = 20;
// After a failure to accept (out of file descriptors), the next try waits this long
// instead of spinning on the peer that stays queued.
constexpr int AcceptPauseMs = 200;
constexpr int ListenBacklog = 16;
constexpr mode_t PrivateFolderMode = 0700;
constexpr mode_t OwnerOnlyFileMode = 0600;
constexpr mode_t GroupAndOtherBits = 077;
const QByteArray ActivateRequest = "activate\n";
const QByteArray OpenPrefix = "open ";
const QByteArray OpenAllPrefix = "open-all ";
constexpr char PathSeparator = '\0';

// Files that cannot travel in one request line are not handed over; the running instance
// still comes to the front.
QByteArray requestFor(const QStringList &files) {
    QByteArrayList paths;
    for (const QString &file : files) {
        const QFileInfo info(file);
        if (files.size() == 1 || info.exists())
            paths << info.absoluteFilePath().toUtf8();
    }
    if (paths.isEmpty() || paths.size() > SingleInstance::MaxPaths)
        return ActivateRequest;
    const bool one = files.size() == 1 && !QFileInfo(files.constFirst()).isDir();
    const QByteArray request =
        (one ? OpenPrefix : OpenAllPrefix) + paths.join(PathSeparator) + QByteArray("\n");
    if (request.size() > SingleInstance::MaxRequest || request.count('\n') != 1)
        return ActivateRequest;
    return request;
}

// A folder only this user can use: a real folder, not a link to one, owned by the user
// and closed to group and others.
bool isPrivateFolder(const QString &folder) {
    struct stat info {};
    if (::lstat(QFile::encodeName(folder).constData(), &info) != 0)
        return false;
    return S_ISDIR(info.st_mode) && info.st_uid == ::geteuid() &&
           (info.st_mode & GroupAndOtherBits) == 0;
}

// $XDG_RUNTIME_DIR when it is private; else a folder of our own in the user's cache
// folder, made here. Never a shared folder such as /tmp: another user could have put a
// socket or a link there first. Empty when neither is private.
QString runtimeFolder() {
    const QString given = qEnvironmentVariable("XDG_RUNTIME_DIR");
    if (QDir::isAbsolutePath(given) && isPrivateFolder(given))
        return given;
    QString cache = qEnvironmentVariable("XDG_CACHE_HOME");
    if (cache.isEmpty() || QDir::isRelativePath(cache))
        cache = QDir::homePath() + QStringLiteral("/.cache");
    QDir().mkpath(cache);
    const QString own = cache + QStringLiteral("/jorvane-runtime");
    ::mkdir(QFile::encodeName(own).constData(), PrivateFolderMode);
    return isPrivateFolder(own) ? own : QString();
}

bool peerIsThisUser(int fd) {
    ucred credentials{};
    socklen_t size = sizeof credentials;
    return ::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &credentials, &size) == 0 &&
           credentials.uid == ::geteuid();
}

void runUnguarded(const QString &why) {
    qWarning().noquote() << QStringLiteral("Jorvane: %1; running without the single-instance "
                                           "guard, so a later start opens another player")
                                .arg(why);
}
} // namespace

SingleInstance::SingleInstance(const QString &title, QObject *parent)
    : QObject(parent), m_title(title) {}

SingleInstance::~SingleInstance() {
    for (QLocalSocket *client : std::exchange(m_clients, {}))
        delete client;
    delete m_notifier;
    if (!m_boundPath.isEmpty())
        ::unlink(QFile::encodeName(m_boundPath).constData());
}

QString SingleInstance::socketPath() const {
    const QString folder = runtimeFolder();
    if (folder.isEmpty())
        return {};
    return QDir(folder).filePath(m_title + QStringLiteral(".instance"));
}

bool SingleInstance::activateRunning(const QStringList &files) {
    const QString path = socketPath();
    if (path.isEmpty())
        return false;
    QLocalSocket socket;
    socket.connectToServer(path);
    if (!socket.waitForConnected(AnswerMs))
        return false;
    if (!peerIsThisUser(int(socket.socketDescriptor()))) {
        socket.abort();
        return false;
    }
    socket.write(requestFor(files));
    // A long request goes out in several writes; this instance may end right after.
    while (socket.bytesToWrite() > 0 && socket.waitForBytesWritten(AnswerMs)) {
    }
    socket.disconnectFromServer();
    return true;
}

bool SingleInstance::listen(const QStringList &files) {
    if (m_listener.isValid())
        return true;
    const QString path = socketPath();
    if (path.isEmpty()) {
        runUnguarded(QStringLiteral("no private runtime folder"));
        return true;
    }
    const QString lockPath = path + QStringLiteral(".lock");
    FileHandle lock(::open(QFile::encodeName(lockPath).constData(),
                           O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, OwnerOnlyFileMode));
    if (!lock.isValid()) {
        runUnguarded(QStringLiteral("cannot open %1: %2").arg(lockPath, qt_error_string(errno)));
        return true;
    }
    // Whoever holds the lock listens, or is about to: hand over to it.
    const QDeadlineTimer deadline(HandOverWaitMs);
    while (::flock(lock.fd(), LOCK_EX | LOCK_NB) != 0) {
        if (errno != EWOULDBLOCK && errno != EINTR) {
            runUnguarded(
                QStringLiteral("cannot lock %1: %2").arg(lockPath, qt_error_string(errno)));
            return true;
        }
        if (activateRunning(files))
            return false;
        if (deadline.hasExpired()) {
            runUnguarded(QStringLiteral("the instance holding %1 does not answer").arg(lockPath));
            return true;
        }
        QThread::msleep(RetryMs);
    }
    m_lock = std::move(lock);
    if (!bindSocket(path)) {
        runUnguarded(QStringLiteral("cannot listen on %1: %2").arg(path, qt_error_string(errno)));
        m_lock = FileHandle();
        return true;
    }
    return true;
}

// Only the lock's holder gets here, so a socket file at the path is one that a crashed
// instance left behind.
bool SingleInstance::bindSocket(const QString &path) {
    const QByteArray name = QFile::encodeName(path);
    sockaddr_un address{};
    if (size_t(name.size()) >= sizeof address.sun_path) {
        errno = ENAMETOOLONG;
        return false;
    }
    address.sun_family = AF_UNIX;
    std::memcpy(address.sun_path, name.constData(), size_t(name.size()));
    FileHandle listener(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0));
    if (!listener.isValid())
        return false;
    ::unlink(name.constData());
    if (::bind(listener.fd(), reinterpret_cast<const sockaddr *>(&address), sizeof address) != 0)
        return false;
    if (::chmod(name.constData(), OwnerOnlyFileMode) != 0 ||
        ::listen(listener.fd(), ListenBacklog) != 0) {
        const int error = errno;
        ::unlink(name.constData());
        errno = error;
        return false;
    }
    m_boundPath = path;
    m_listener = std::move(listener);
    m_notifier = new QSocketNotifier(m_listener.fd(), QSocketNotifier::Read, this);
    connect(m_notifier, &QSocketNotifier::activated, this, &SingleInstance::acceptClients);
    return true;
}

void SingleInstance::acceptClients() {
    for (;;) {
        FileHandle connection(
            ::accept4(m_listener.fd(), nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK));
        if (!connection.isValid()) {
            if (errno == EINTR || errno == ECONNABORTED)
                continue;
            if (errno != EAGAIN && errno != EWOULDBLOCK) {
                m_notifier->setEnabled(false);
                QTimer::singleShot(AcceptPauseMs, m_notifier,
                                   [notifier = m_notifier] { notifier->setEnabled(true); });
            }
            return;
        }
        if (peerIsThisUser(connection.fd()))
            serve(std::move(connection));
    }
}

void SingleInstance::serve(FileHandle connection) {
    if (m_clients.size() >= MaxClients) {
        QLocalSocket *oldest = m_clients.takeFirst();
        oldest->abort();
        oldest->deleteLater();
    }
    auto *client = new QLocalSocket(this);
    if (!client->setSocketDescriptor(connection.fd(), QLocalSocket::ConnectedState)) {
        delete client;
        return;
    }
    connection.release();
    m_clients.append(client);
    connect(client, &QObject::destroyed, this, [this, client] { m_clients.removeOne(client); });
    connect(client, &QLocalSocket::readyRead, this, [this, client] { readRequest(client); });
    connect(client, &QLocalSocket::disconnected, client, &QObject::deleteLater);
    QTimer::singleShot(IdleMs, client, [client] {
        client->abort();
        client->deleteLater();
    });
    if (client->bytesAvailable() > 0)
        readRequest(client);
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
    if (!request.endsWith('\n'))
        return;
    if (request.startsWith(OpenAllPrefix)) {
        readOpenAll(request.mid(OpenAllPrefix.size()).chopped(1));
        return;
    }
    if (!request.startsWith(OpenPrefix))
        return;
    const QString path = QString::fromUtf8(request.mid(OpenPrefix.size()).chopped(1));
    const QFileInfo info(path);
    if (info.isAbsolute() && (info.isFile() || !info.exists()))
        emit filesHandedOver({info.absoluteFilePath()});
    else
        emit activationRequested();
}

void SingleInstance::readOpenAll(const QByteArray &body) {
    if (body.count(PathSeparator) >= MaxPaths)
        return;
    QStringList paths;
    for (const QByteArray &part : body.split(PathSeparator)) {
        const QFileInfo info(QString::fromUtf8(part));
        if (!info.isAbsolute() || !(info.isFile() || info.isDir())) {
            emit activationRequested();
            return;
        }
        paths << info.absoluteFilePath();
    }
    emit filesHandedOver(paths);
}
