#include "engine/WavFileWriter.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <sndfile.h>
#include <unistd.h>

namespace {

QString quoted(const QString &path) {
    return QStringLiteral("\u201C%1\u201D").arg(QDir::toNativeSeparators(path));
}

QString cannotWrite(const QString &path, const QString &reason) {
    return QStringLiteral("Cannot write %1: %2.").arg(quoted(path), reason);
}

// Creates a new file of a fresh name beside target, with the permissions an ordinary
// new file gets; returns its descriptor, or -1 with errno set.
int createBeside(const QString &target, QString *name) {
    const QFileInfo info(target);
    for (int attempt = 0; attempt < 100; ++attempt) {
        *name = info.dir().filePath(
            QStringLiteral(".%1.%2.part")
                .arg(info.fileName())
                .arg(QRandomGenerator::global()->generate(), 8, 16, QLatin1Char('0')));
        const int fd = ::open(QFile::encodeName(*name).constData(),
                              O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd >= 0 || errno != EEXIST)
            return fd;
    }
    return -1;
}

} // namespace

std::unique_ptr<WavFileWriter> WavFileWriter::create(const QString &target, int sampleRate,
                                                     int channels, QString *error) {
    auto fail = [error](const QString &text) {
        if (error)
            *error = text;
        return std::unique_ptr<WavFileWriter>();
    };
    if (target.isEmpty())
        return fail(QStringLiteral("No output file was given."));
    const QFileInfo info(target);
    if (info.isDir())
        return fail(cannotWrite(target, QStringLiteral("it is a folder")));
    if (info.exists() && !info.isWritable())
        return fail(cannotWrite(target, QStringLiteral("the file is read-only")));
    if (!info.dir().exists())
        return fail(cannotWrite(target, QStringLiteral("its folder does not exist")));

    std::unique_ptr<WavFileWriter> writer(new WavFileWriter);
    writer->m_target = target;
    writer->m_channels = channels;
    const int fd = createBeside(target, &writer->m_temporary);
    if (fd < 0) {
        writer->m_temporary.clear();
        return fail(cannotWrite(target, qt_error_string(errno)));
    }
    SF_INFO format{};
    format.samplerate = sampleRate;
    format.channels = channels;
    format.format = SF_FORMAT_WAV | SF_FORMAT_PCM_16;
    writer->m_fd = fd;
    writer->m_file = sf_open_fd(fd, SFM_WRITE, &format, SF_FALSE);
    if (!writer->m_file)
        return fail(cannotWrite(target, QString::fromUtf8(sf_strerror(nullptr))));
    return writer;
}

WavFileWriter::~WavFileWriter() {
    if (m_file)
        sf_close(m_file);
    if (m_fd >= 0)
        ::close(m_fd);
    if (!m_committed && !m_temporary.isEmpty())
        ::unlink(QFile::encodeName(m_temporary).constData());
}

void WavFileWriter::failWith(int errorNumber) {
    const QString reason =
        errorNumber != 0 ? qt_error_string(errorNumber) : QString::fromUtf8(sf_strerror(m_file));
    m_error = cannotWrite(m_target, reason);
}

bool WavFileWriter::write(const int16_t *samples, long long frames) {
    const sf_count_t count = sf_count_t(frames) * m_channels;
    errno = 0;
    if (sf_write_short(m_file, samples, count) == count)
        return true;
    failWith(errno);
    return false;
}

bool WavFileWriter::commit() {
    const int finished = sf_close(m_file);
    m_file = nullptr;
    if (finished != 0) {
        m_error = cannotWrite(m_target, QString::fromUtf8(sf_error_number(finished)));
        return false;
    }
    const int closed = ::close(m_fd);
    m_fd = -1;
    if (closed != 0) {
        failWith(errno);
        return false;
    }
    if (std::rename(QFile::encodeName(m_temporary).constData(),
                    QFile::encodeName(m_target).constData()) != 0) {
        failWith(errno);
        return false;
    }
    m_committed = true;
    return true;
}
