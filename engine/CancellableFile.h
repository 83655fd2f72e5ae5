#pragma once

#include <QString>

#include <cstddef>
#include <functional>
#include <sys/types.h>
#include <vector>

struct mpg123_handle_struct;

// A file read by libmpg123 through its replaceable reader, so that a long scan of the file
// can be given up from another thread: while a cancel test is set, every read asks it
// first and fails when it says so. Owns the descriptor. libmpg123 reads a frame's header
// and its body apart, two small reads a frame; the file reads ahead in blocks of
// ReadAheadBytes instead, so that decoding a file takes a system call per block. The
// reader runs on whichever thread drives the handle; the cancel test is called there.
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
    static constexpr size_t ReadAheadBytes = size_t(64) << 10;

    static ssize_t readFrom(void *file, void *buffer, size_t bytes);
    static off_t seekIn(void *file, off_t offset, int whence);
    // One read(2) of the descriptor, again when a signal broke it off.
    ssize_t readDescriptor(void *buffer, size_t bytes);

    int m_descriptor = -1;
    Cancelled m_cancelled;
    // Bytes read ahead; those from m_next to m_end are still to be handed out.
    std::vector<char> m_ahead;
    size_t m_next = 0;
    size_t m_end = 0;
};
