#include "engine/CancellableFile.h"

#include <QFile>

#include <cerrno>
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

ssize_t CancellableFile::readFrom(void *file, void *buffer, size_t bytes) {
    auto *self = static_cast<CancellableFile *>(file);
    if (self->m_cancelled && self->m_cancelled()) {
        errno = ECANCELED;
        return -1;
    }
    ssize_t done = 0;
    do
        done = ::read(self->m_descriptor, buffer, bytes);
    while (done < 0 && errno == EINTR);
    return done;
}

off_t CancellableFile::seekIn(void *file, off_t offset, int whence) {
    return ::lseek(static_cast<CancellableFile *>(file)->m_descriptor, offset, whence);
}
