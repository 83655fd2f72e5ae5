#pragma once

#include "platform/FileHandle.h"

#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>

class QLocalSocket;
class QSocketNotifier;

// One running program per user and title: a local socket named after the title in the
// user's runtime folder, readable and writable by its owner only. A later instance that
// finds it asks the running one to come to the front, handing over the files it was given.
//
// The runtime folder is $XDG_RUNTIME_DIR, or else a folder of our own under the user's
// cache folder; either must be a real folder (no symbolic link) owned by the user with
// no access for others, or the instance runs without the guard and says so on standard
// error. The socket is made only by the holder of a lock file beside it, held for the
// instance's life, so of two instances starting at the same moment one listens and the
// other hands over; neither replaces or removes the other's socket. Peers of another user
// are refused on both ends.
//
// A request is one line, ended by "\n", of at most MaxRequest bytes, paths in UTF-8:
//   "activate"
//   "open " PATH                        one absolute path that names a file or nothing
//   "open-all " PATH ("\0" PATH)...     1 to MaxPaths absolute paths of files or folders
// The running instance reports the path of "open" when it names a file or nothing at all,
// so that the player can say that a missing file cannot be played; one that names
// something else (a folder, a device) counts as "activate". It reports the paths of
// "open-all" when every one names an existing file or folder; when one does not (missing,
// relative, a device), the request counts as "activate". A request that is too long, has
// too many paths or is malformed is dropped. A peer that sends no complete line within
// IdleMs is dropped, and at most MaxClients peers are served at once (a new peer drops the
// oldest); the listening socket outlives any failure to accept. User-interface thread only.
class SingleInstance : public QObject {
    Q_OBJECT
public:
    explicit SingleInstance(const QString &title, QObject *parent = nullptr);
    ~SingleInstance() override;

    // A command line of a few folders' worth of files; more is better named by a folder.
    static constexpr int MaxPaths = 1024;
    // Room for MaxPaths paths of 256 bytes on average.
    static constexpr qint64 MaxRequest = qint64(MaxPaths) * 256;
    // A real request arrives in one write right after connecting.
    static constexpr int IdleMs = 3000;
    // Far more than starts a user makes at once; well below the process's file limit.
    static constexpr int MaxClients = 32;

    // True when another instance of this user answers on the socket; it has been asked to
    // come to the front and, when files is not empty, to play them (made absolute here).
    // One file that is no folder goes as "open"; of several, those that do not exist are
    // left out. Files that do not fit in one request are not handed over: the running
    // instance only comes to the front. A socket left behind by an instance that crashed
    // does not count.
    bool activateRunning(const QStringList &files = {});

    // Starts answering later instances. Returns false only when another instance holds the
    // lock and answered; it has then been asked as activateRunning(files) asks. When no
    // private folder, lock or socket can be had, this instance runs unguarded.
    bool listen(const QStringList &files = {});

    // Empty when there is no private runtime folder.
    QString socketPath() const;

signals:
    void activationRequested();
    // A later instance handed over absolute paths, in its order, never none: one of a file
    // or of nothing that exists, or several (or one) of existing files and folders. It
    // also asks to come to the front.
    void filesHandedOver(const QStringList &paths);

private:
    bool bindSocket(const QString &path);
    void acceptClients();
    void serve(FileHandle connection);
    void readRequest(QLocalSocket *client);
    void readOpenAll(const QByteArray &body);

    QString m_title;
    // Declared first so that it is let go last, after the socket file is gone.
    FileHandle m_lock;
    FileHandle m_listener;
    QSocketNotifier *m_notifier = nullptr;
    QString m_boundPath;
    // Connected peers, oldest first.
    QList<QLocalSocket *> m_clients;
};
