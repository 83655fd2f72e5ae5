/*
 * Runs a private pulseaudio daemon as a child process whose socket, runtime files and home all
 * live under one folder. start() launches it with a fixed command line and polls until a client
 * can reach it. stop() ends it and is called by the destructor, so the daemon does not outlive the
 * object. start() and stop() can be repeated on the same socket path.
 */
#include "tests/engine_server/PrivateSoundServer.h"

#include "engine/PulseConnection.h"

#include <QDir>
#include <QFile>
#include <QProcessEnvironment>
#include <QTest>

PrivateSoundServer::PrivateSoundServer(const QString &folder) : m_folder(folder) {
    // The home subfolder is made up front because start() points HOME at it.
    QDir().mkpath(m_folder + QStringLiteral("/home"));
}

PrivateSoundServer::~PrivateSoundServer() {
    stop();
}

QByteArray PrivateSoundServer::server() const {
    // The address names the native-protocol socket that start() loads at folder/native.
    return QFile::encodeName(QStringLiteral("unix:") + m_folder + QStringLiteral("/native"));
}

bool PrivateSoundServer::start() {
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // PULSE_RUNTIME_PATH and HOME keep the daemon's files inside the test's folder.
    environment.insert(QStringLiteral("PULSE_RUNTIME_PATH"), m_folder);
    environment.insert(QStringLiteral("HOME"), m_folder + QStringLiteral("/home"));
    m_process.setProcessEnvironment(environment);
    m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    m_process.start(
        QStringLiteral("pulseaudio"),
        {QStringLiteral("-n"), QStringLiteral("--daemonize=no"),
         QStringLiteral("--exit-idle-time=-1"), QStringLiteral("--use-pid-file=no"),
         QStringLiteral("--log-target=file:") + m_folder + QStringLiteral("/log"),
         QStringLiteral("--load=module-native-protocol-unix socket=") + m_folder +
             QStringLiteral("/native auth-anonymous=1"),
         QStringLiteral("--load=module-null-sink sink_name=jorvane_null rate=44100 channels=2")});
    if (!m_process.waitForStarted(5000))
        return false;
    // A started process does not mean the socket is ready yet, so reachability is polled through
    // PulseConnection for up to 10 s.
    return QTest::qWaitFor([] { return PulseConnection::serverReachable(200); }, 10000);
}

void PrivateSoundServer::stop() {
    if (m_process.state() == QProcess::NotRunning)
        return;
    m_process.terminate();
    // kill follows when terminate is not honoured within 5 s, so stop() does not wait forever.
    if (!m_process.waitForFinished(5000)) {
        m_process.kill();
        m_process.waitForFinished(5000);
    }
}
