/*
 * Turns the watched signals into a Qt signal through a pipe. The handler only writes one byte to
 * the non-blocking write end. A socket notifier on the read end wakes the event loop, which drains
 * the pipe and emits interrupted(). The destructor restores the default actions before closing the
 * pipe.
 */
#include "cli/InterruptWatcher.h"

#include <QSocketNotifier>

#include <csignal>
#include <fcntl.h>
#include <unistd.h>

namespace {

// Written by the signal handler, read on the watcher's thread.
int pipeEnds[2] = {-1, -1};
constexpr int watchedSignals[] = {SIGINT, SIGTERM, SIGHUP};

void onSignal(int) {
    const char byte = 1;
    // The handler does nothing but write(). With O_NONBLOCK a full pipe drops the byte rather than
    // blocking, and one pending byte is enough to wake the notifier.
    [[maybe_unused]] const ssize_t ignored = ::write(pipeEnds[1], &byte, 1);
}

} // namespace

InterruptWatcher::InterruptWatcher(QObject *parent) : QObject(parent) {
    // If the pipe cannot be made, no handler is installed and the signals keep their default
    // action.
    if (::pipe2(pipeEnds, O_CLOEXEC | O_NONBLOCK) != 0)
        return;
    m_notifier = new QSocketNotifier(pipeEnds[0], QSocketNotifier::Read, this);
    connect(m_notifier, &QSocketNotifier::activated, this, [this] {
        char buffer[16];
        // Reads until the pipe is empty, so several signals that arrive together give one
        // interrupted().
        while (::read(pipeEnds[0], buffer, sizeof buffer) > 0) {
        }
        emit interrupted();
    });
    struct sigaction action {};
    action.sa_handler = onSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (int signal : watchedSignals)
        sigaction(signal, &action, nullptr);
}

InterruptWatcher::~InterruptWatcher() {
    for (int signal : watchedSignals)
        std::signal(signal, SIG_DFL);
    delete m_notifier;
    if (pipeEnds[0] >= 0) {
        ::close(pipeEnds[0]);
        ::close(pipeEnds[1]);
        pipeEnds[0] = pipeEnds[1] = -1;
    }
}
