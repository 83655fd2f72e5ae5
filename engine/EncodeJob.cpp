/*
 * Runs one encode from a WAV source to an MP3 file, choosing the sample type the source delivers
 * and looping read, encode and write in blocks, with throttled progress reports. After the last
 * block the encoder's remainder and its info frame are written, the info frame over the file's
 * first bytes. Only then is the temporary file committed over the target. A cancel is seen before
 * each block and once more before the commit.
 */
#include "engine/EncodeJob.h"

#include <QFileInfo>
#include <QSaveFile>

#include <chrono>
#include <vector>

namespace {

// Frames read and encoded per step: large enough that the per-call cost vanishes,
// small enough that a cancel takes effect within a few milliseconds.
constexpr int blockFrames = 32768;

QString quoted(const QString &path) {
    return u'"' + QFileInfo(path).filePath() + u'"';
}

// A short write is not an error by itself; the one after it tells why (a full disk).
bool writeAll(QSaveFile &file, const std::vector<unsigned char> &bytes) {
    const char *data = reinterpret_cast<const char *>(bytes.data());
    qint64 left = qint64(bytes.size());
    while (left > 0) {
        const qint64 written = file.write(data, left);
        // A result of 0 counts as failure too, so a device that accepts nothing cannot spin the
        // loop forever.
        if (written <= 0)
            return false;
        data += written;
        left -= written;
    }
    return true;
}

} // namespace

EncodeJob::EncodeJob(std::unique_ptr<WavSource> source, std::unique_ptr<LameEncoder> encoder,
                     const QString &outputPath)
    : m_source(std::move(source)), m_encoder(std::move(encoder)), m_outputPath(outputPath) {}

EncodeJob::Result EncodeJob::run(const Progress &progress) {
    // Short, and any value outside the enum, ends at the short instantiation after the switch.
    switch (m_source->sampleKind()) {
    case WavSource::SampleKind::Int:
        return encodeAll<int>(progress);
    case WavSource::SampleKind::Float:
        return encodeAll<float>(progress);
    case WavSource::SampleKind::Short:
        break;
    }
    return encodeAll<short>(progress);
}

template <typename Sample> EncodeJob::Result EncodeJob::encodeAll(const Progress &progress) {
    Result result;
    auto fail = [&](const QString &error) {
        result.error = error;
        return result;
    };
    auto writeFailed = [&](const QSaveFile &file) {
        return fail(
            QStringLiteral("Cannot write %1: %2").arg(quoted(m_outputPath), file.errorString()));
    };

    QSaveFile file(m_outputPath);
    // Without a temporary file beside the target the open fails instead of writing straight into
    // the target.
    file.setDirectWriteFallback(false);
    // Unbuffered, so a failing write (a full disk) reports in the writeAll call that made it.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
        return writeFailed(file);

    std::vector<Sample> pcm(static_cast<size_t>(blockFrames) * m_source->channels());
    using Clock = std::chrono::steady_clock;
    auto lastReport = Clock::now();
    QString error;
    for (;;) {
        if (m_cancelled.load(std::memory_order_relaxed)) {
            result.cancelled = true;
            return result;
        }
        const long long frames = m_source->read(pcm.data(), blockFrames);
        if (frames < 0)
            return fail(QStringLiteral("Cannot read the WAV file: %1").arg(m_source->errorText()));
        if (frames == 0)
            break;
        const auto *mp3 = m_encoder->encode(pcm.data(), int(frames), error);
        if (!mp3)
            return fail(error);
        if (!writeAll(file, *mp3))
            return writeFailed(file);
        const auto now = Clock::now();
        // With the 20 ms interval a job that finishes faster never reports progress, and later
        // reports come at most every 20 ms.
        if (now - lastReport >= std::chrono::milliseconds(progressIntervalMs)) {
            lastReport = now;
            progress(m_encoder->framesEncoded());
        }
    }

    const auto *tail = m_encoder->flush(error);
    if (!tail)
        return fail(error);
    if (!writeAll(file, *tail))
        return writeFailed(file);
    const std::vector<unsigned char> info = m_encoder->infoFrame();
    if (!info.empty()) {
        // The info frame replaces the space LAME left at the stream's start, so it can only be
        // written after the flush.
        if (!file.seek(0) || !writeAll(file, info))
            return writeFailed(file);
    }
    if (m_cancelled.load(std::memory_order_relaxed)) {
        result.cancelled = true;
        return result;
    }
    if (!file.commit())
        return writeFailed(file);
    result.ok = true;
    result.frames = m_encoder->framesEncoded();
    return result;
}
