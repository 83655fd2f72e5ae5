#pragma once

#include <QString>

// Holds an exclusive advisory lock (flock) on a folder for its lifetime, so that processes
// sharing the folder take turns at work that must not interleave. It waits at most
// waitMs for another holder; isBusy() then tells the caller that someone keeps the lock.
// Where the folder cannot be opened or locked for any other reason, the lock is simply
// not held (best effort).
class DirectoryLock {
public:
    DirectoryLock(const QString &folder, int waitMs);
    ~DirectoryLock();
    DirectoryLock(const DirectoryLock &) = delete;
    DirectoryLock &operator=(const DirectoryLock &) = delete;

    bool isLocked() const { return m_locked; }
    // Another holder kept the lock for the whole wait.
    bool isBusy() const { return m_busy; }

private:
    int m_fd = -1;
    bool m_locked = false;
    bool m_busy = false;
};
