/*
 * Writes a 16-bit PCM WAV file through libsndfile into a hidden temporary file beside the target,
 * which commit() renames over the target. write() copies samples into fixed-size blocks, and
 * handOver() queues each full block for writeBlocks() on the writer's own thread. That thread
 * writes blocks in order and recycles the emptied ones through m_spare, with m_mutex and m_changed
 * coordinating both sides. place() writes a later stretch directly at its byte offset and records
 * where it ends, so settleLength() can make libsndfile's sample count cover it. commit() must
 * flush the last block, join the thread, settle the length, close and rename in that order;
 * without it, the destructor removes the temporary file.
 */
#include "engine/WavFileWriter.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <sndfile.h>
#include <unistd.h>

namespace {

// Samples in one block handed to the writing thread, and how many blocks may wait: large
// enough that each write moves a good part of a megabyte, small enough to stay in the
// processor's caches between the copy and the write.
constexpr size_t BlockSamples = size_t(1) << 17;
// One block is 131072 samples, 256 KiB of int16, so at most four such blocks wait besides the one
// being filled and the one being written.
constexpr size_t MostBlocksWaiting = 4;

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
    // Names look like ".name.wav.0000abcd.part", with a random 32-bit value as eight zero-padded
    // hex digits; only a name clash (EEXIST) leads to another try, and any other error is returned
    // at once.
    for (int attempt = 0; attempt < 100; ++attempt) {
        *name = info.dir().filePath(
            QStringLiteral(".%1.%2.part")
                .arg(info.fileName())
                .arg(QRandomGenerator::global()->generate(), 8, 16, QLatin1Char('0')));
        // O_EXCL makes the call fail rather than open a file that already has this name; the 0666
        // mode is narrowed by the process umask.
        const int fd = ::open(QFile::encodeName(*name).constData(),
                              O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd >= 0 || errno != EEXIST)
            return fd;
    }
    // After 100 clashes the last errno, EEXIST, is left for the caller's message.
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
    // These checks run before any file is created, so the common failures get a specific reason.
    if (info.exists() && !info.isWritable())
        return fail(cannotWrite(target, QStringLiteral("the file is read-only")));
    if (!info.dir().exists())
        return fail(cannotWrite(target, QStringLiteral("its folder does not exist")));

    std::unique_ptr<WavFileWriter> writer(new WavFileWriter);
    writer->m_target = target;
    writer->m_channels = channels;
    const int fd = createBeside(target, &writer->m_temporary);
    if (fd < 0) {
        // The tried name is cleared so the destructor does not unlink a file this writer never
        // created.
        writer->m_temporary.clear();
        return fail(cannotWrite(target, qt_error_string(errno)));
    }
    SF_INFO format{};
    format.samplerate = sampleRate;
    format.channels = channels;
    format.format = SF_FORMAT_WAV | SF_FORMAT_PCM_16;
    // The descriptor is stored before sf_open_fd, so every later failure return still closes it
    // and removes the temporary file; SF_FALSE leaves closing it to this class.
    writer->m_fd = fd;
    writer->m_file = sf_open_fd(fd, SFM_WRITE, &format, SF_FALSE);
    if (!writer->m_file)
        return fail(cannotWrite(target, QString::fromUtf8(sf_strerror(nullptr))));
    // With libsndfile's header already written, the descriptor's position is where sample data
    // begins; place() and settleLength() count from it.
    writer->m_dataOffset = ::lseek(fd, 0, SEEK_CUR);
    if (writer->m_dataOffset <= 0)
        return fail(cannotWrite(target, qt_error_string(errno)));
    writer->m_filling.reserve(BlockSamples);
    // The thread starts only after every member it reads is set; the raw pointer stays valid
    // because the destructor joins it before members go.
    writer->m_writer = std::thread([raw = writer.get()] { raw->writeBlocks(); });
    return writer;
}

WavFileWriter::~WavFileWriter() {
    if (m_writer.joinable()) {
        {
            std::lock_guard lock(m_mutex);
            // Queued blocks are dropped rather than written, since an uncommitted file is removed
            // anyway.
            m_full.clear();
            m_stopping = true;
        }
        m_changed.notify_all();
        m_writer.join();
    }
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

void WavFileWriter::writeBlocks() {
    std::unique_lock lock(m_mutex);
    for (;;) {
        // The thread returns only when stopping is set and the queue is empty, so finishWriting()
        // gets every handed block written first.
        m_changed.wait(lock, [this] { return m_stopping || !m_full.empty(); });
        if (m_full.empty())
            return;
        Block block = std::move(m_full.front());
        m_full.pop_front();
        // Wakes handOver(), which may be waiting for the queue to drop below four blocks.
        m_changed.notify_all();
        const bool failed = m_writeFailed;
        // The write runs without the lock so write() can fill the next block meanwhile.
        lock.unlock();
        int errorNumber = 0;
        bool written = true;
        if (!failed) {
            const auto count = sf_count_t(block.size());
            // errno is reset so a short write that leaves it 0 is reported with libsndfile's own
            // message.
            errno = 0;
            written = sf_write_short(m_file, block.data(), count) == count;
            errorNumber = errno;
        }
        // clear() keeps the capacity, so a recycled block needs no new allocation.
        block.clear();
        lock.lock();
        if (!written) {
            m_writeFailed = true;
            m_writeErrno = errorNumber;
        }
        m_spare.push_back(std::move(block));
    }
}

bool WavFileWriter::handOver() {
    std::unique_lock lock(m_mutex);
    // Waits while four blocks are queued; a failure also wakes it so it can be reported.
    m_changed.wait(lock, [this] { return m_writeFailed || m_full.size() < MostBlocksWaiting; });
    if (m_writeFailed)
        return false;
    m_full.push_back(std::move(m_filling));
    if (!m_spare.empty()) {
        m_filling = std::move(m_spare.back());
        m_spare.pop_back();
    } else {
        m_filling = Block();
        m_filling.reserve(BlockSamples);
    }
    lock.unlock();
    m_changed.notify_all();
    return true;
}

bool WavFileWriter::finishWriting() {
    {
        std::lock_guard lock(m_mutex);
        m_stopping = true;
    }
    m_changed.notify_all();
    m_writer.join();
    // Read after the join, when no other thread touches the flag.
    return !m_writeFailed;
}

bool WavFileWriter::write(const int16_t *samples, long long frames) {
    // Counts every frame handed in; settleLength() takes the file's length from this count.
    m_framesWritten += frames;
    size_t left = size_t(frames) * size_t(m_channels);
    while (left > 0) {
        // Example: with 130000 samples in the block and 2000 to add, 1072 fill it, it is handed
        // over, and the other 928 start the next block.
        const size_t taken = std::min(left, BlockSamples - m_filling.size());
        m_filling.insert(m_filling.end(), samples, samples + taken);
        samples += taken;
        left -= taken;
        if (m_filling.size() == BlockSamples && !handOver())
            break;
    }
    // Checked under the lock, so a failure of an earlier block is reported even by a call that
    // handed nothing over.
    std::lock_guard lock(m_mutex);
    if (!m_writeFailed)
        return true;
    failWith(m_writeErrno);
    return false;
}

bool WavFileWriter::place(long long frame, const int16_t *samples, long long frames,
                          QString *error) {
    const size_t frameBytes = sizeof(int16_t) * size_t(m_channels);
    const char *bytes = reinterpret_cast<const char *>(samples);
    size_t left = size_t(frames) * frameBytes;
    // Example: stereo gives 4 bytes a frame, so frame 1000 starts 4000 bytes past m_dataOffset.
    off_t at = off_t(m_dataOffset + frame * (long long)frameBytes);
    while (left > 0) {
        // pwrite leaves the descriptor's position alone, which libsndfile's own writes on the same
        // descriptor rely on; the loop repeats after partial writes and interrupts.
        const ssize_t written = ::pwrite(m_fd, bytes, left, at);
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0) {
            if (error)
                *error = cannotWrite(m_target, qt_error_string(written < 0 ? errno : ENOSPC));
            return false;
        }
        bytes += written;
        at += written;
        left -= size_t(written);
    }
    std::lock_guard lock(m_mutex);
    // Only the furthest end is kept, with that stretch's last frame, for settleLength() to write
    // again.
    if (frames > 0 && frame + frames > m_placedEnd) {
        m_placedEnd = frame + frames;
        const int16_t *last = samples + (frames - 1) * m_channels;
        m_lastPlaced.assign(last, last + m_channels);
    }
    return true;
}

void WavFileWriter::dropPlaced() {
    std::lock_guard lock(m_mutex);
    m_placedDropped = true;
}

bool WavFileWriter::settleLength() {
    std::lock_guard lock(m_mutex);
    // Example: 1000 stereo frames from write() give an end 4000 bytes past the data offset, and
    // anything placed beyond it is cut off.
    if (m_placedDropped || m_placedEnd <= m_framesWritten) {
        const off_t end =
            off_t(m_dataOffset + m_framesWritten * (long long)sizeof(int16_t) * m_channels);
        if (m_placedEnd > 0 && ::ftruncate(m_fd, end) != 0) {
            failWith(errno);
            return false;
        }
        return true;
    }
    // libsndfile counts the file's samples up to the last one it wrote itself; the last
    // placed frame is written again through it, over the same bytes.
    if (sf_seek(m_file, m_placedEnd - 1, SEEK_SET) != m_placedEnd - 1 ||
        sf_writef_short(m_file, m_lastPlaced.data(), 1) != 1) {
        // 0 selects libsndfile's own message for a failed seek or write.
        failWith(0);
        return false;
    }
    return true;
}

bool WavFileWriter::commit() {
    // The partly filled last block is handed over first; on failure the thread is still joined
    // before reporting.
    if (!m_filling.empty() && !handOver()) {
        finishWriting();
        failWith(m_writeErrno);
        return false;
    }
    if (!finishWriting()) {
        failWith(m_writeErrno);
        return false;
    }
    // Runs before sf_close, so the header sf_close writes counts the placed samples.
    if (!settleLength())
        return false;
    const int finished = sf_close(m_file);
    // Cleared so the destructor does not close it again.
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
    // The temporary file sits in the target's folder, so POSIX rename replaces any existing target
    // in one step.
    if (std::rename(QFile::encodeName(m_temporary).constData(),
                    QFile::encodeName(m_target).constData()) != 0) {
        failWith(errno);
        return false;
    }
    m_committed = true;
    return true;
}
