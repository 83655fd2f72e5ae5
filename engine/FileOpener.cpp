/*
 * Runs opens on one thread, started by the first open, where the newest request replaces any still
 * waiting and each open is tied to a ticket. The thread's give-up test compares that ticket with
 * m_wanted. A later open, a cancel or destruction therefore abandons the scan at its next read and
 * suppresses the report.
 */
#include "engine/FileOpener.h"

#include "engine/Mpg123Stream.h"

#include <QFileInfo>

FileOpener::FileOpener(Done done) : m_done(std::move(done)) {}

FileOpener::~FileOpener() {
    // Set before waking the thread so its wait ends and any running open fails its next read.
    m_quitting = true;
    {
        const std::lock_guard lock(m_mutex);
        m_waitingTicket = 0;
    }
    m_wake.notify_one();
    if (m_thread.joinable())
        m_thread.join();
}

void FileOpener::open(std::uint64_t ticket, const QString &path) {
    {
        const std::lock_guard lock(m_mutex);
        m_wanted = ticket;
        m_waitingTicket = ticket;
        m_waitingPath = path;
        if (!m_thread.joinable())
            m_thread = std::thread([this] { run(); });
    }
    m_wake.notify_one();
}

void FileOpener::cancel() {
    const std::lock_guard lock(m_mutex);
    m_wanted = 0;
    m_waitingTicket = 0;
}

void FileOpener::run() {
    for (;;) {
        std::uint64_t ticket = 0;
        QString path;
        {
            std::unique_lock lock(m_mutex);
            m_wake.wait(lock, [this] { return m_quitting || m_waitingTicket != 0; });
            if (m_quitting)
                return;
            ticket = std::exchange(m_waitingTicket, 0);
            path = std::exchange(m_waitingPath, QString());
        }
        const auto givenUp = [this, ticket] {
            return m_quitting || m_wanted != ticket;
        };
        Result result;
        result.stream =
            Mpg123Stream::open(path, Mpg123Stream::Output::Stereo, &result.error, givenUp);
        if (givenUp())
            continue;
        if (result.stream) {
            result.tags = Mp3Tags::read(path);
            result.fileSize = QFileInfo(path).size();
        }
        // Asked again because reading the tags and the size takes time, in which the open may be
        // given up.
        if (!givenUp())
            m_done(ticket, std::move(result));
    }
}
