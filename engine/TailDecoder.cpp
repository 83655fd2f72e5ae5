/*
 * Runs the second decoder on its own thread, which the constructor starts at once. run first calls
 * chooseJoin to find the landing frame that decodes exactly as from the start. It then seeks a
 * fresh stream to that frame, publishes the join sample with the Running state, and decodes to the
 * end in chunks. The chunks go into the writer at absolute sample positions, and the first
 * leadFrames are copied into m_lead. State changes pass through m_mutex and m_changed, which the
 * wait methods block on with timeouts. stop sets an atomic flag that run and the stream's stop
 * callback check, then joins the thread.
 */
#include "engine/TailDecoder.h"

#include "engine/Mpg123Stream.h"
#include "engine/WavFileWriter.h"

#include <algorithm>

namespace {

// Sample frames decoded at a time: enough to make each write a good part of a megabyte.
constexpr long long kChunkFrames = 1 << 16;
// Where the landings are tried, and over how many MPEG frames: far enough in for the
// trimming at the start, and long enough for a decoding out of step to round at least
// one sample differently (seen within a dozen frames).
constexpr int kProbeFrame = 64;
// Compares 128 MPEG frames starting at frame 64 or 65.
constexpr int kProbeLength = 128;

// Reads exactly `frames` sample frames; false where the stream ends before.
bool readFully(Mpg123Stream &stream, int16_t *into, long long frames) {
    // Stops early on a read that returns nothing or a status other than More.
    long long done = 0;
    Mpg123Stream::ReadStatus status = Mpg123Stream::ReadStatus::More;
    while (done < frames && status == Mpg123Stream::ReadStatus::More) {
        const long long read =
            stream.read(into + done * stream.outputChannels(), frames - done, &status);
        if (read == 0)
            break;
        done += read;
    }
    return done == frames;
}

} // namespace

// m_thread is the last member, so every other member is built before run starts.
TailDecoder::TailDecoder(const Job &job, WavFileWriter &writer)
    : m_job(job), m_writer(writer), m_thread([this] { run(); }) {}

TailDecoder::~TailDecoder() {
    stop();
}

void TailDecoder::stop() {
    // The flag is read between chunks and through the stream's stop callback, and join then waits
    // for run to return.
    m_stop.store(true, std::memory_order_relaxed);
    if (m_thread.joinable())
        m_thread.join();
}

long long TailDecoder::waitForJoin(std::chrono::milliseconds wait) {
    std::unique_lock lock(m_mutex);
    // m_joinSample stays -1 when the wait times out or the join fails.
    m_changed.wait_for(lock, wait, [this] { return m_state != State::Deciding; });
    return m_joinSample;
}

TailDecoder::State TailDecoder::waitForLead(std::chrono::milliseconds wait) {
    std::unique_lock lock(m_mutex);
    // Running means the join is chosen but the lead is not complete yet.
    m_changed.wait_for(lock, wait,
                       [this] { return m_state != State::Deciding && m_state != State::Running; });
    return m_state;
}

TailDecoder::State TailDecoder::waitForEnd(std::chrono::milliseconds wait) {
    std::unique_lock lock(m_mutex);
    m_changed.wait_for(lock, wait,
                       [this] { return m_state == State::Finished || m_state == State::Failed; });
    return m_state;
}

QString TailDecoder::errorText() const {
    const std::lock_guard lock(m_mutex);
    return m_error;
}

void TailDecoder::finish(State state, const QString &error) {
    {
        const std::lock_guard lock(m_mutex);
        m_state = state;
        m_error = error;
    }
    // Waiters are woken after the mutex is released.
    m_changed.notify_all();
}

std::unique_ptr<Mpg123Stream> TailDecoder::openStream(QString *error) const {
    std::unique_ptr<Mpg123Stream> stream = Mpg123Stream::open(
        m_job.path, Mpg123Stream::Output::StreamChannels, error, [this] { return stopping(); });
    if (!stream)
        return nullptr;
    if (stream->info().sampleRate != m_job.sampleRate ||
        stream->outputChannels() != m_job.channels) {
        *error = QStringLiteral("The file changed while it was decoded.");
        return nullptr;
    }
    // Every seek on this stream first decodes and throws away warmUpFrames frames.
    stream->setSeekWarmUpFrames(m_job.warmUpFrames);
    return stream;
}

int TailDecoder::chooseJoin(QString *error) const {
    const std::unique_ptr<Mpg123Stream> fromStart = openStream(error);
    if (!fromStart)
        return -1;
    const int channels = m_job.channels;
    const long long probeStart = fromStart->firstSampleOf(kProbeFrame);
    // wanted reaches the end of the later landing's probe, so both probes lie inside expected.
    const long long probeFrames = (long long)kProbeLength * fromStart->info().samplesPerFrame;
    // The stretch from the start: both landings' probes, the odd one a frame later.
    const long long wanted = fromStart->firstSampleOf(kProbeFrame + 1) + probeFrames;
    std::vector<int16_t> expected(size_t(wanted) * size_t(channels));
    if (!readFully(*fromStart, expected.data(), wanted)) {
        *error = QStringLiteral("The start of the file could not be decoded again.");
        return -1;
    }
    std::vector<int16_t> probe(size_t(probeFrames) * size_t(channels));
    for (const int landing : {kProbeFrame, kProbeFrame + 1}) {
        const std::unique_ptr<Mpg123Stream> seeking = openStream(error);
        if (!seeking)
            return -1;
        const long long from = seeking->firstSampleOf(landing);
        // A landing that cannot be reached or read through is skipped, not fatal, and the other
        // parity is still tried.
        if (probeStart <= 0 || !seeking->seekSample(from) || seeking->tell() != from ||
            !readFully(*seeking, probe.data(), probeFrames))
            continue;
        if (std::equal(probe.begin(), probe.end(), expected.begin() + from * channels))
            return m_job.earliestJoinFrame + (landing - kProbeFrame);
    }
    *error = QStringLiteral("No seek decodes in step with the decoding from the start.");
    return -1;
}

void TailDecoder::run() {
    QString error;
    const int joinFrame = chooseJoin(&error);
    if (joinFrame < 0) {
        finish(State::Failed, error);
        return;
    }
    const std::unique_ptr<Mpg123Stream> stream = openStream(&error);
    if (!stream) {
        finish(State::Failed, error);
        return;
    }
    const long long joinSample = stream->firstSampleOf(joinFrame);
    // The seek must land exactly on the join's first sample, or the samples placed would be
    // offset.
    if (joinSample <= 0 || !stream->seekSample(joinSample) || stream->tell() != joinSample) {
        finish(State::Failed, QStringLiteral("The second decoder could not start at the join."));
        return;
    }
    {
        // The join is published together with Running before any sample is placed.
        const std::lock_guard lock(m_mutex);
        m_joinSample = joinSample;
        m_state = State::Running;
    }
    m_changed.notify_all();

    const int channels = m_job.channels;
    m_lead.reserve(size_t(m_job.leadFrames) * size_t(channels));
    std::vector<int16_t> buffer(size_t(kChunkFrames) * size_t(channels));
    long long decoded = 0;
    Mpg123Stream::ReadStatus status = Mpg123Stream::ReadStatus::More;
    while (status == Mpg123Stream::ReadStatus::More) {
        if (stopping())
            return;
        const long long frames = stream->read(buffer.data(), kChunkFrames, &status);
        if (frames == 0 && status == Mpg123Stream::ReadStatus::More)
            continue;
        // Samples are placed at their absolute frame, joinSample plus what came before, apart from
        // the first half the other thread writes.
        if (!m_writer.place(joinSample + decoded, buffer.data(), frames, &error)) {
            finish(State::Failed, error);
            return;
        }
        if (decoded < m_job.leadFrames) {
            const long long kept = std::min(frames, m_job.leadFrames - decoded);
            // Only the part of the chunk still inside the lead is copied. For example, with a lead
            // of 100000 frames and 65536 already decoded, 34464 are kept.
            m_lead.insert(m_lead.end(), buffer.begin(), buffer.begin() + kept * channels);
        }
        decoded += frames;
        m_decoded.store(decoded, std::memory_order_relaxed);
        // LeadReady is set once, on the chunk that crosses leadFrames, and only when more follows.
        // A stream that ends in that chunk goes straight to Finished, which waitForLead also
        // accepts.
        if (decoded >= m_job.leadFrames && decoded - frames < m_job.leadFrames &&
            status == Mpg123Stream::ReadStatus::More)
            finish(State::LeadReady);
    }
    finish(State::Finished);
}
