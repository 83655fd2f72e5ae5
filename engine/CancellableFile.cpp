#include "engine/CancellableFile.h"

#include <QFile>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <mpg123.h>
#include <unistd.h>

CancellableFile::CancellableFile(const QString &path) {
    const QByteArray name = QFile::encodeName(path);
    m_descriptor = ::open(name.constData(), O_RDONLY | O_CLOEXEC);
}

CancellableFile::~CancellableFile() {
    if (m_descriptor >= 0)
        ::close(m_descriptor);
}

int CancellableFile::attachTo(mpg123_handle_struct *handle) {
    const int code = mpg123_replace_reader_handle(handle, &CancellableFile::readFrom,
                                                  &CancellableFile::seekIn, nullptr);
    if (code != MPG123_OK)
        return code;
    return mpg123_open_handle(handle, this);
}

ssize_t CancellableFile::readDescriptor(void *buffer, size_t bytes) {
    ssize_t done = 0;
    do
        done = ::read(m_descriptor, buffer, bytes);
    while (done < 0 && errno == EINTR);
    return done;
}

// Hands out what was read ahead first; a request as large as a block goes straight to the
// descriptor. Short only at the end of the file or on an error after some bytes.
ssize_t CancellableFile::readFrom(void *file, void *buffer, size_t bytes) {
    auto *self = static_cast<CancellableFile *>(file);
    if (self->m_cancelled && self->m_cancelled()) {
        errno = ECANCELED;
        return -1;
    }
    auto *out = static_cast<char *>(buffer);
    size_t given = 0;
    while (given < bytes) {
        if (self->m_next == self->m_end) {
            if (bytes - given >= ReadAheadBytes) {
                const ssize_t direct = self->readDescriptor(out + given, bytes - given);
                if (direct <= 0)
                    return given > 0 ? ssize_t(given) : direct;
                given += size_t(direct);
                continue;
            }
            self->m_ahead.resize(ReadAheadBytes);
            const ssize_t ahead = self->readDescriptor(self->m_ahead.data(), ReadAheadBytes);
            if (ahead <= 0)
                return given > 0 ? ssize_t(given) : ahead;
            self->m_next = 0;
            self->m_end = size_t(ahead);
        }
        const size_t taken = std::min(bytes - given, self->m_end - self->m_next);
        std::memcpy(out + given, self->m_ahead.data() + self->m_next, taken);
        self->m_next += taken;
        given += taken;
    }
    return ssize_t(given);
}

// What was read ahead lies before the descriptor's offset: a move from the current place
// counts from the place the reader has reached.
off_t CancellableFile::seekIn(void *file, off_t offset, int whence) {
    auto *self = static_cast<CancellableFile *>(file);
    if (whence == SEEK_CUR)
        offset -= off_t(self->m_end - self->m_next);
    self->m_next = self->m_end = 0;
    return ::lseek(self->m_descriptor, offset, whence);
}
