#pragma once

#include "engine/Mp3Tags.h"

#include <QString>

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>

class Mpg123Stream;

// Opens MP3 files to play, one at a time, on a thread of its own: the length scan of a
// large file without an Info frame may take seconds, and must hold up neither the
// owner's thread nor the thread that feeds the sound output. Threads: open() and
// cancel() may be called from any thread and return at once; `done` runs on the
// opener's thread, once for each open that was not given up before it finished.
// Destroying the opener gives up the open in progress and waits for its thread.
class FileOpener {
public:
    struct Result {
        // nullptr when the file cannot be played; error then says why, for a person.
        std::unique_ptr<Mpg123Stream> stream;
        Mp3Tags tags;
        long long fileSize = 0;
        QString error;
    };
    using Done = std::function<void(std::uint64_t ticket, Result result)>;

    explicit FileOpener(Done done);
    ~FileOpener();
    FileOpener(const FileOpener &) = delete;
    FileOpener &operator=(const FileOpener &) = delete;

    // Opens path to play in stereo and reports it under ticket (not 0); an earlier open
    // still waiting or running is given up at its next read of the file.
    void open(std::uint64_t ticket, const QString &path);
    // Gives up whatever open waits or runs.
    void cancel();

private:
    void run();

    Done m_done;
    std::mutex m_mutex;
    std::condition_variable m_wake;
    // The open waiting for the thread: 0 for none.
    std::uint64_t m_waitingTicket = 0;
    QString m_waitingPath;
    // The only ticket whose open may go on; reads of any other give up.
    std::atomic<std::uint64_t> m_wanted{0};
    std::atomic<bool> m_quitting{false};
    // Started by the first open.
    std::thread m_thread;
};
