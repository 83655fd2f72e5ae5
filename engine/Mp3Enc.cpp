/*
 * Checks a WAV input and an MP3 output path when OpenFiles is called. Encode then reopens the
 * input, resolves the MP3 format from the current settings, builds a LAME encoder and hands both
 * to an EncodeJob that runs on a worker thread. Progress and the result come back to the owner's
 * thread as queued calls tagged with the generation that was current when the job started. stopJob
 * raises the generation, so reports from an older job, and refusals made before a newer Encode,
 * are dropped.
 */
#include "engine/Mp3Enc.h"

#include "engine/EncodeJob.h"

#include <QDir>
#include <QFileInfo>

namespace {

QString quoted(const QString &path) {
    return u'"' + QFileInfo(path).filePath() + u'"';
}

// Returns an empty string when output is acceptable, else the first problem found, in this order:
// an empty path, an existing folder, a missing parent folder, the input itself.
QString outputProblem(const QString &input, const QString &output) {
    if (output.isEmpty())
        return QStringLiteral("No output MP3 file was given.");
    const QFileInfo target(output);
    if (target.isDir())
        return QStringLiteral("Cannot write %1: it is a folder.").arg(quoted(output));
    if (!target.absoluteDir().exists())
        return QStringLiteral("Cannot write %1: the folder %2 does not exist.")
            .arg(quoted(output), quoted(target.absolutePath()));
    // Canonical paths catch the input reached through a link or a different spelling; exists() is
    // tested first because a file that does not exist has no canonical path.
    if (target.exists() && target.canonicalFilePath() == QFileInfo(input).canonicalFilePath())
        return QStringLiteral("The output %1 would replace the input WAV file.")
            .arg(quoted(output));
    return {};
}

} // namespace

Mp3Enc::Mp3Enc(QObject *parent) : AbstractMp3Enc(parent) {}

Mp3Enc::~Mp3Enc() {
    stopJob();
}

short Mp3Enc::OpenFiles(const QString &input, const QString &output) {
    m_input = input;
    m_output = output;
    m_openError.clear();
    // The opened source is not kept; Encode opens the input again and reads it as it is then.
    if (!WavSource::open(input, m_openError)) {
        m_openStatus = InputUnreadable;
        return m_openStatus;
    }
    m_openError = outputProblem(input, output);
    m_openStatus = m_openError.isEmpty() ? Ok : OutputInvalid;
    return m_openStatus;
}

short Mp3Enc::Encode() {
    // Stopping first cancels the previous job and drops its pending reports even when this call
    // then refuses.
    stopJob();
    if (m_openStatus != Ok)
        return refuse(m_openStatus, m_openStatus == NotOpened
                                        ? QStringLiteral("No WAV file was opened for encoding.")
                                        : m_openError);
    QString error;
    auto source = WavSource::open(m_input, error);
    if (!source)
        return refuse(InputUnreadable, error);
    const Mp3Format format =
        Mp3Format::resolve(source->sampleRate(), source->channels(), m_outSampleRate, m_outBitrate,
                           m_downsample, m_downmix);
    auto encoder = LameEncoder::create(source->sampleRate(), source->channels(), source->frames(),
                                       format, error);
    if (!encoder)
        return refuse(EncoderRejected, error);

    // An estimate until deliverResult replaces it with the exact count.
    m_frameCount = encoder->estimatedFrames();
    m_job = std::make_unique<EncodeJob>(std::move(source), std::move(encoder), m_output);
    const quint64 generation = m_generation;
    // The thread gets a raw pointer to the job; stopJob joins the thread before resetting m_job,
    // so the job outlives the thread.
    m_worker = std::thread([this, job = m_job.get(), generation] {
        const EncodeJob::Result result = job->run([this, generation](int frames) {
            QMetaObject::invokeMethod(
                this, [this, generation, frames] { deliverProgress(generation, frames); },
                Qt::QueuedConnection);
        });
        // A cancelled job was stopped by stopJob, which already made its generation stale, so it
        // reports nothing.
        if (result.cancelled)
            return;
        QMetaObject::invokeMethod(
            this,
            [this, generation, result] {
                deliverResult(generation, result.ok, result.frames, result.error);
            },
            Qt::QueuedConnection);
    });
    return Ok;
}

// With no explicit rate, the input header's rate is resolved as Encode would resolve it, e.g.
// 44100 Hz, downsampled, at 128 kbps gives 22050; returns 0 when the input cannot be read.
int Mp3Enc::OutputSampleRate(const QString &input, int outSampleRate, int outBitrate,
                             bool downsample) const {
    if (outSampleRate > 0)
        return AbstractMp3Enc::OutputSampleRate(input, outSampleRate, outBitrate, downsample);
    QString error;
    const auto source = WavSource::open(input, error);
    if (!source)
        return 0;
    return Mp3Format::resolve(source->sampleRate(), source->channels(), 0, outBitrate, downsample,
                              false)
        .sampleRate;
}

void Mp3Enc::stopJob() {
    if (m_worker.joinable()) {
        // Cancel comes before join, so join waits only until the job notices the cancel.
        m_job->cancel();
        m_worker.join();
    }
    m_job.reset();
    ++m_generation;
}

short Mp3Enc::refuse(short status, const QString &message) {
    const quint64 generation = m_generation;
    QMetaObject::invokeMethod(
        this,
        [this, generation, message] {
            // Emitted later through the event loop, so the caller gets the status first; dropped
            // if a newer Encode ran in between.
            if (generation == m_generation)
                emit Error(message);
        },
        Qt::QueuedConnection);
    return status;
}

void Mp3Enc::deliverProgress(quint64 generation, int frames) {
    if (generation == m_generation)
        emit FrameEncoded(frames);
}

void Mp3Enc::deliverResult(quint64 generation, bool ok, int frames, const QString &error) {
    if (generation != m_generation)
        return;
    // The worker has already posted this result; stopping joins it, frees the job and makes any
    // later report stale.
    stopJob();
    if (!ok) {
        emit Error(error);
        return;
    }
    m_frameCount = frames;
    emit FrameEncoded(frames);
    emit EncodeEnded();
}
