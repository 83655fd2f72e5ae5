#pragma once

#include "platform/FileHandle.h"

#include <QList>
#include <QObject>
#include <QString>

class QLocalSocket;
class QSocketNotifier;

// One running program per user and title: a local socket named after the title in the
// user's runtime folder, readable and writable by its owner only. A later instance that
// finds it asks the running one to come to the front, handing over the file it was given.
//
// The runtime folder is $XDG_RUNTIME_DIR, or else a folder of our own under the user's
// cache folder; either must be a real folder (no symbolic link) owned by the user with
// no access for others, or the instance runs without the guard and says so on standard
// error. The socket is made only by the holder of a lock file beside it, held for the
// instance's life, so of two instances starting at the same moment one listens and the
// other hands over; neither replaces or removes the other's socket. Peers of another user
// are refused on both ends.
//
// A request is one line of at most MaxRequest bytes: "activate", or "open " and an
// absolute path in UTF-8. The running instance reports a path that names a file or
// nothing at all, so that the player can say that a missing file cannot be played; a
// request that is too long or malformed is dropped, and a path that names something else
// (a folder, a device) counts as "activate". A peer that sends no complete line within
// IdleMs is dropped, and at most MaxClients peers are served at once (a new peer drops the
// oldest); the listening socket outlives any failure to accept. User-interface thread only.
class SingleInstance : public QObject {
    Q_OBJECT
public:
    explicit SingleInstance(const QString &title, QObject *parent = nullptr);
    ~SingleInstance() override;

    static constexpr qint64 MaxRequest = 8192;
    // A real request arrives in one write right after connecting.
    static constexpr int IdleMs = 3000;
    // Far more than starts a user makes at once; well below the process's file limit.
    static constexpr int MaxClients = 32;

    // True when another instance of this user answers on the socket; it has been asked to
    // come to the front and, when file is not empty, to play that file (made absolute
    // here). A socket left behind by an instance that crashed does not count.
    bool activateRunning(const QString &file = QString());

    // Starts answering later instances. Returns false only when another instance holds the
    // lock and answered; it has then been asked as activateRunning(file) asks. When no
    // private folder, lock or socket can be had, this instance runs unguarded.
    bool listen(const QString &file = QString());

    // Empty when there is no private runtime folder.
    QString socketPath() const;

signals:
    void activationRequested();
    // A later instance handed over an absolute path of a file or of nothing that exists; it
    // also asks to come to the front.
    void fileHandedOver(const QString &path);

private:
    bool bindSocket(const QString &path);
    void acceptClients();
    void serve(FileHandle connection);
    void readRequest(QLocalSocket *client);

    QString m_title;
    // Declared first so that it is let go last, after the socket file is gone.
    FileHandle m_lock;
    FileHandle m_listener;
    QSocketNotifier *m_notifier = nullptr;
    QString m_boundPath;
    // Connected peers, oldest first.
    QList<QLocalSocket *> m_clients;
};
