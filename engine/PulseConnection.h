#pragma once

#include <QString>
#include <functional>
#include <memory>

struct pa_threaded_mainloop;
struct pa_context;

// A connection to the PulseAudio server with its own event thread. Threads: one thread
// creates, uses and destroys the object; PulseAudio's callbacks run on its event
// thread, and every call into PulseAudio from elsewhere holds a Lock.
class PulseConnection {
public:
    enum class State { Connecting, Ready, Failed };

    // The server named by the environment (never spawned); nullptr and *error when it
    // does not answer within timeoutMs.
    static std::unique_ptr<PulseConnection> connect(int timeoutMs, QString *error,
                                                    std::function<void()> onChange = {});
    static bool serverReachable(int timeoutMs);
    // Starts connecting to that server and returns at once; state() tells how it went,
    // and onChange, when given, is called on the event thread whenever that changes
    // (also when a ready connection breaks). nullptr and *error when not even the
    // attempt can start.
    static std::unique_ptr<PulseConnection> begin(QString *error,
                                                  std::function<void()> onChange = {});

    ~PulseConnection();
    PulseConnection(const PulseConnection &) = delete;
    PulseConnection &operator=(const PulseConnection &) = delete;

    pa_threaded_mainloop *mainloop() const { return m_loop; }
    pa_context *context() const { return m_context; }
    // Needs the lock.
    bool isReady() const;
    // Takes the lock.
    State state() const;
    // Text of the connection's last PulseAudio error; needs the lock.
    QString errorText() const;

    class Lock {
    public:
        explicit Lock(const PulseConnection &connection);
        ~Lock();
        Lock(const Lock &) = delete;
        Lock &operator=(const Lock &) = delete;
        // Lets the event thread run for a moment, then takes the lock again.
        void pause(int ms);

    private:
        pa_threaded_mainloop *m_loop;
    };

private:
    PulseConnection() = default;

    pa_threaded_mainloop *m_loop = nullptr;
    pa_context *m_context = nullptr;
    bool m_running = false;
    std::function<void()> m_onChange;
};
