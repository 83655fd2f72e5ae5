/*
 * Closes an owned descriptor when the handle is destroyed or assigned over, and hands it on with
 * -1 left behind.
 */
#include "platform/FileHandle.h"

#include <unistd.h>
#include <utility>

FileHandle::~FileHandle() {
    if (m_fd >= 0)
        ::close(m_fd);
}

FileHandle::FileHandle(FileHandle &&other) noexcept : m_fd(std::exchange(other.m_fd, -1)) {}

FileHandle &FileHandle::operator=(FileHandle &&other) noexcept {
    // Without this check, a self-move would close the descriptor it keeps.
    if (this != &other) {
        if (m_fd >= 0)
            ::close(m_fd);
        m_fd = std::exchange(other.m_fd, -1);
    }
    return *this;
}

int FileHandle::release() {
    return std::exchange(m_fd, -1);
}
