/*
 * Takes an exclusive flock on a folder by trying without blocking, again and again, until it
 * succeeds, fails for a reason other than contention or interruption, or the deadline passes.
 */
#include "platform/DirectoryLock.h"

#include <QDeadlineTimer>
#include <QFile>
#include <QThread>

#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace {
// flock cannot wait with a time limit: the lock is tried again at this pace instead.
constexpr int RetryMs = 10;
} // namespace

DirectoryLock::DirectoryLock(const QString &folder, int waitMs) {
    m_fd = ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (m_fd < 0)
        return;
    // QDeadlineTimer treats a negative waitMs as no deadline and 0 as already expired, so 0 makes
    // exactly one try.
    const QDeadlineTimer deadline(waitMs);
    for (;;) {
        if (::flock(m_fd, LOCK_EX | LOCK_NB) == 0) {
            m_locked = true;
            return;
        }
        const int error = errno;
        if (error != EWOULDBLOCK && error != EINTR)
            return;
        if (deadline.hasExpired()) {
            m_busy = error == EWOULDBLOCK;
            return;
        }
        // An interrupted try (EINTR) is repeated at once, without sleeping.
        if (error == EWOULDBLOCK)
            QThread::msleep(RetryMs);
    }
}

// Closing the descriptor also releases the flock taken on it.
DirectoryLock::~DirectoryLock() {
    if (m_fd >= 0)
        ::close(m_fd);
}
