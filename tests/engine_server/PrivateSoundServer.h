#pragma once

#include <QProcess>
#include <QString>

// A PulseAudio daemon of the test's own, with one null sink named like the shared
// one, listening on a socket in a folder the test chooses. It can be stopped and
// started again on the same socket, as a desktop's sound server restarts. The test
// points PULSE_SERVER at server() first, which sends every client of the process
// there. Test thread only.
class PrivateSoundServer {
public:
    explicit PrivateSoundServer(const QString &folder);
    ~PrivateSoundServer();

    QByteArray server() const;
    // Starts the daemon and waits until it answers; false when it does not.
    bool start();
    void stop();

private:
    QString m_folder;
    QProcess m_process;
};
