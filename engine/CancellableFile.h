#pragma once

#include <QString>

#include <functional>
#include <sys/types.h>

struct mpg123_handle_struct;

// A file read by libmpg123 through its replaceable reader, so that a long scan of the file
// can be given up from another thread: while a cancel test is set, every read asks it
// first and fails when it says so. Owns the descriptor. The reader runs on whichever
// thread drives the handle; the cancel test is called there.
class CancellableFile {
public:
    using Cancelled = std::function<bool()>;

    // Opens path read-only; isOpen() tells whether that worked.
    explicit CancellableFile(const QString &path);
    ~CancellableFile();
    CancellableFile(const CancellableFile &) = delete;
    CancellableFile &operator=(const CancellableFile &) = delete;

    bool isOpen() const { return m_descriptor >= 0; }
    void setCancelled(Cancelled cancelled) { m_cancelled = std::move(cancelled); }
    // Makes handle read this file; returns libmpg123's result code. The file must outlive
    // the handle's use of it.
    int attachTo(mpg123_handle_struct *handle);

private:
    static ssize_t readFrom(void *file, void *buffer, size_t bytes);
    static off_t seekIn(void *file, off_t offset, int whence);

    int m_descriptor = -1;
    Cancelled m_cancelled;
};
