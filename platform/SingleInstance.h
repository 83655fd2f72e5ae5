#pragma once

#include <QObject>
#include <QString>

class QLocalServer;

// One running program per user and title: a local socket named after the title in the
// user's runtime folder, readable and writable by its owner only. A later instance that
// finds it asks the running one to come to the front, handing over the file it was given.
//
// A request is one line of at most MaxRequest bytes: "activate", or "open " and an
// absolute path in UTF-8. The running instance reports a path that names a file or
// nothing at all, so that the player can say that a missing file cannot be played; a
// request that is too long or malformed is dropped, and a path that names something else
// (a folder, a device) counts as "activate". User-interface thread only.
class SingleInstance : public QObject {
    Q_OBJECT
public:
    explicit SingleInstance(const QString &title, QObject *parent = nullptr);
    ~SingleInstance() override;

    static constexpr qint64 MaxRequest = 8192;

    // True when another instance answers on the socket; it has been asked to come to the
    // front and, when file is not empty, to play that file (made absolute here). A socket
    // left behind by an instance that crashed does not count.
    bool activateRunning(const QString &file = QString());

    // Starts answering later instances, removing a stale socket first. Returns false only
    // when another instance took the socket in the meantime; it has then been asked as
    // activateRunning(file) asks. When no socket can be made at all, this instance runs
    // unguarded.
    bool listen(const QString &file = QString());

    QString socketPath() const;

signals:
    void activationRequested();
    // A later instance handed over an absolute path of a file or of nothing that exists; it
    // also asks to come to the front.
    void fileHandedOver(const QString &path);

private:
    void readRequest(class QLocalSocket *client);

    QString m_title;
    QLocalServer *m_server = nullptr;
};
