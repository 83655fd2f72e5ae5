#pragma once

#include <QObject>
#include <QString>

class QLocalServer;

// One running program per user and title: a local socket named after the title in the
// user's runtime folder, readable and writable by its owner only. A later instance that
// finds it asks the running one to come to the front. User-interface thread only.
class SingleInstance : public QObject {
    Q_OBJECT
public:
    explicit SingleInstance(const QString &title, QObject *parent = nullptr);
    ~SingleInstance() override;

    // True when another instance answers on the socket; it has been asked to come to the
    // front. A socket left behind by an instance that crashed does not count.
    bool activateRunning();

    // Starts answering later instances, removing a stale socket first. Returns false only
    // when another instance took the socket in the meantime; it has then been asked to come
    // to the front. When no socket can be made at all, this instance runs unguarded.
    bool listen();

    QString socketPath() const;

signals:
    void activationRequested();

private:
    QString m_title;
    QLocalServer *m_server = nullptr;
};
