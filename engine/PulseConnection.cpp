/*
 * Owns a PulseAudio threaded main loop and the context connected through it. begin builds both,
 * installs the optional state callback, starts connecting without spawning a server and starts the
 * event thread. connect calls begin, then polls the context state under the lock until it is
 * ready, has failed or is past a deadline. Lock wraps the main loop's lock, and pause releases it
 * briefly so the event thread can advance the handshake. The destructor tears down in reverse
 * order and touches the lock and the thread only when m_running shows the loop was started.
 */
#include "engine/PulseConnection.h"

#include <pulse/context.h>
#include <pulse/error.h>
#include <pulse/thread-mainloop.h>

#include <chrono>
#include <thread>

std::unique_ptr<PulseConnection> PulseConnection::begin(QString *error,
                                                        std::function<void()> onChange) {
    // fail stores the reason when error is given and yields a null pointer. The partly built
    // connection is then released by its unique_ptr, and because m_running is still false its
    // destructor neither locks nor stops a loop that never ran.
    auto fail = [error](const QString &text) {
        if (error)
            *error = text;
        return std::unique_ptr<PulseConnection>();
    };
    std::unique_ptr<PulseConnection> connection(new PulseConnection);
    connection->m_loop = pa_threaded_mainloop_new();
    if (!connection->m_loop)
        return fail(QStringLiteral("The sound server's event loop cannot start."));
    connection->m_context =
        pa_context_new(pa_threaded_mainloop_get_api(connection->m_loop), "Jorvane");
    if (!connection->m_context)
        return fail(QStringLiteral("The sound server cannot be addressed."));
    // The callback is installed before connecting, so no state change is missed. The raw pointer
    // stays usable because the destructor clears the callback before it releases the context.
    if (onChange) {
        connection->m_onChange = std::move(onChange);
        pa_context_set_state_callback(
            connection->m_context,
            [](pa_context *, void *self) { static_cast<PulseConnection *>(self)->m_onChange(); },
            connection.get());
    }
    // A null server name means the one the environment names, and PA_CONTEXT_NOAUTOSPAWN keeps a
    // missing server from being started.
    if (pa_context_connect(connection->m_context, nullptr, PA_CONTEXT_NOAUTOSPAWN, nullptr) < 0)
        return fail(connection->errorText());
    if (pa_threaded_mainloop_start(connection->m_loop) < 0)
        return fail(QStringLiteral("The sound server's event loop cannot start."));
    // Only from here on does the destructor lock and stop the loop.
    connection->m_running = true;
    return connection;
}

std::unique_ptr<PulseConnection> PulseConnection::connect(int timeoutMs, QString *error,
                                                          std::function<void()> onChange) {
    std::unique_ptr<PulseConnection> connection = begin(error, std::move(onChange));
    if (!connection)
        return connection;
    // For example, a timeoutMs of 500 sets the deadline half a second from now, and the state is
    // checked about every 2 ms until then.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    Lock lock(*connection);
    for (;;) {
        const pa_context_state_t state = pa_context_get_state(connection->m_context);
        if (state == PA_CONTEXT_READY)
            return connection;
        const bool late = std::chrono::steady_clock::now() >= deadline;
        // When the context has failed and the deadline has also passed, the timeout message wins.
        // Returning nullptr destroys the connection while the lock is still held.
        if (!PA_CONTEXT_IS_GOOD(state) || late) {
            if (error)
                *error = late ? QStringLiteral("The sound server does not answer.")
                              : connection->errorText();
            return nullptr;
        }
        lock.pause(2);
    }
}

bool PulseConnection::serverReachable(int timeoutMs) {
    // Opens a whole connection and drops it at once; only whether it became ready in time is kept.
    return connect(timeoutMs, nullptr) != nullptr;
}

// Clearing the callback first keeps m_onChange from running during teardown, and the lock is taken
// only when an event thread exists to race with.
PulseConnection::~PulseConnection() {
    if (m_context) {
        if (m_running)
            pa_threaded_mainloop_lock(m_loop);
        pa_context_set_state_callback(m_context, nullptr, nullptr);
        pa_context_disconnect(m_context);
        pa_context_unref(m_context);
        if (m_running)
            pa_threaded_mainloop_unlock(m_loop);
    }
    // The loop is stopped only after the lock is released, because stopping waits for the event
    // thread.
    if (m_loop) {
        if (m_running)
            pa_threaded_mainloop_stop(m_loop);
        pa_threaded_mainloop_free(m_loop);
    }
}

bool PulseConnection::isReady() const {
    return pa_context_get_state(m_context) == PA_CONTEXT_READY;
}

PulseConnection::State PulseConnection::state() const {
    const Lock lock(*this);
    const pa_context_state_t state = pa_context_get_state(m_context);
    if (state == PA_CONTEXT_READY)
        return State::Ready;
    // Every good state short of ready counts as Connecting, and failed or terminated contexts
    // count as Failed.
    return PA_CONTEXT_IS_GOOD(state) ? State::Connecting : State::Failed;
}

QString PulseConnection::errorText() const {
    return QStringLiteral("The sound server cannot be used: %1.")
        .arg(QString::fromUtf8(pa_strerror(pa_context_errno(m_context))));
}

PulseConnection::Lock::Lock(const PulseConnection &connection) : m_loop(connection.m_loop) {
    pa_threaded_mainloop_lock(m_loop);
}

PulseConnection::Lock::~Lock() {
    pa_threaded_mainloop_unlock(m_loop);
}

// The sleep happens unlocked so the event thread can dispatch in the meantime.
void PulseConnection::Lock::pause(int ms) {
    pa_threaded_mainloop_unlock(m_loop);
    std::this_thread::sleep_for(std::chrono::milliseconds(ms));
    pa_threaded_mainloop_lock(m_loop);
}
