#pragma once

#include <QString>

// Holds an exclusive advisory lock (flock) on a folder for its lifetime, so that processes
// sharing the folder take turns at work that must not interleave. Best effort: where the
// folder cannot be opened or locked, the lock is simply not held.
class DirectoryLock {
public:
    explicit DirectoryLock(const QString &folder);
    ~DirectoryLock();
    DirectoryLock(const DirectoryLock &) = delete;
    DirectoryLock &operator=(const DirectoryLock &) = delete;

    bool isLocked() const { return m_locked; }

private:
    int m_fd = -1;
    bool m_locked = false;
};
