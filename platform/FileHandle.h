#pragma once

// Owns one file descriptor and closes it when it goes; -1 stands for none. Movable, not
// copyable. Any thread, one owner at a time.
class FileHandle {
public:
    FileHandle() = default;
    explicit FileHandle(int fd) : m_fd(fd) {}
    ~FileHandle();
    FileHandle(FileHandle &&other) noexcept;
    FileHandle &operator=(FileHandle &&other) noexcept;
    FileHandle(const FileHandle &) = delete;
    FileHandle &operator=(const FileHandle &) = delete;

    bool isValid() const { return m_fd >= 0; }
    int fd() const { return m_fd; }
    // Gives the descriptor up to a new owner, which closes it.
    int release();

private:
    int m_fd = -1;
};
