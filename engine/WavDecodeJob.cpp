#include "engine/WavDecodeJob.h"

#include "engine/Mpg123Stream.h"
#include "engine/TailDecoder.h"
#include "engine/WavFileWriter.h"

#include <QThread>

#include <algorithm>
#include <atomic>
#include <chrono>

namespace {

// Sample frames decoded per step: enough that each step moves a good part of a megabyte.
constexpr long long kStepFrames = 1 << 18;

// The MPEG frames compared past the join. Where libmpg123 decodes a stretch differently
// after a seek than from the start (seen in rare rounding of low-rate mono streams), it
// does so within about a hundred frames of the seek.
constexpr int kJoinCheckFrames = 512;
// The join lies at a multiple of this many frames (or one frame after: the second decoder
// chooses, see TailDecoder), and the second decoder warms up over a multiple of it, so
// that both decoders stand at the same place of any cycle of libmpg123's state that
// repeats within this many frames, such as its synthesis filter's ring of 16 slots.
constexpr int kRingFrames = 16;
// Further back than the bit reservoir reaches, even at the lowest rates (511 bytes, some
// nine frames at 8 kbps).
constexpr int kWarmUpFrames = 2 * kRingFrames;
// Shorter streams decode in a moment; the halves would hardly pay for the second start.
constexpr int kLeastFramesForHalves = 4 * kJoinCheckFrames;
constexpr int kLayerWithWarmUp = 3;
// How long a step waits for the other thread before it hands control back.
constexpr std::chrono::milliseconds kWaitForHalf{20};

// Jobs running in this process, which share its cores.
std::atomic<int> s_runningJobs{0};

bool halvesPay(const Mpg123Stream &stream, WavDecodeJob::Halves halves) {
    if (halves == WavDecodeJob::Halves::Never || stream.info().layer != kLayerWithWarmUp ||
        stream.info().totalFrames < kLeastFramesForHalves)
        return false;
    return halves == WavDecodeJob::Halves::Always ||
           2 * s_runningJobs.load() <= QThread::idealThreadCount();
}

} // namespace

WavDecodeJob::WavDecodeJob(Mpg123Stream &stream, std::unique_ptr<WavFileWriter> writer)
    : m_stream(stream), m_writer(std::move(writer)),
      m_buffer(size_t(kStepFrames) * size_t(stream.outputChannels())) {
    ++s_runningJobs;
}

WavDecodeJob::~WavDecodeJob() {
    m_tail.reset();
    --s_runningJobs;
}

std::unique_ptr<WavDecodeJob> WavDecodeJob::start(Mpg123Stream &stream, const QString &wavPath,
                                                  Halves halves, QString *error) {
    std::unique_ptr<WavFileWriter> writer =
        WavFileWriter::create(wavPath, stream.info().sampleRate, stream.outputChannels(), error);
    if (!writer)
        return nullptr;
    std::unique_ptr<WavDecodeJob> job(new WavDecodeJob(stream, std::move(writer)));
    if (halvesPay(stream, halves))
        job->startSecondHalf();
    return job;
}

void WavDecodeJob::startSecondHalf() {
    m_joinFrame = m_stream.info().totalFrames / 2 / kRingFrames * kRingFrames;
    m_joinSample = m_stream.firstSampleOf(m_joinFrame);
    if (m_joinSample <= 0)
        return;
    TailDecoder::Job job;
    job.path = m_stream.path();
    job.earliestJoinFrame = m_joinFrame;
    m_leadFrames = (long long)kJoinCheckFrames * m_stream.info().samplesPerFrame;
    job.leadFrames = m_leadFrames;
    job.warmUpFrames = kWarmUpFrames;
    job.sampleRate = m_stream.info().sampleRate;
    job.channels = m_stream.outputChannels();
    m_tail = std::make_unique<TailDecoder>(job, *m_writer);
    m_phase = Phase::FirstHalf;
}

WavDecodeJob::Status WavDecodeJob::step() {
    switch (m_phase) {
    case Phase::FirstHalf:
        return decodeFirstHalf();
    case Phase::Checking:
        return checkJoin();
    case Phase::Joining:
        return awaitSecondHalf();
    case Phase::Alone:
        break;
    }
    return decodeAlone();
}

int WavDecodeJob::frameReached() {
    const int last = std::max(0, m_stream.info().totalFrames - 1);
    long long frame = m_stream.tellFrame();
    if (m_phase == Phase::Checking || m_phase == Phase::Joining)
        frame =
            m_joinFrame + m_tail->framesDecoded() / std::max(1, m_stream.info().samplesPerFrame);
    m_frameReached = std::max(m_frameReached, int(std::clamp<long long>(frame, 0, last)));
    return m_frameReached;
}

WavDecodeJob::Status WavDecodeJob::decodeFirstHalf() {
    if (!m_joinChosen && m_written == m_joinSample) {
        const long long join = m_tail->waitForJoin(kWaitForHalf);
        if (join < 0)
            return m_tail->waitForLead({}) == TailDecoder::State::Failed ? goOnAlone(0, false)
                                                                         : Status::More;
        m_joinSample = join;
        m_joinChosen = true;
    }
    Mpg123Stream::ReadStatus status = Mpg123Stream::ReadStatus::More;
    const long long frames =
        m_stream.read(m_buffer.data(), std::min(kStepFrames, m_joinSample - m_written), &status);
    if (frames > 0 && !m_writer->write(m_buffer.data(), frames))
        return fail(m_writer->errorText());
    m_written += frames;
    if (status == Mpg123Stream::ReadStatus::End)
        // The stream broke off before the join: the second half is not what follows.
        return goOnAlone(0, true);
    if (m_joinChosen && m_written == m_joinSample)
        m_phase = Phase::Checking;
    return Status::More;
}

WavDecodeJob::Status WavDecodeJob::checkJoin() {
    const TailDecoder::State state = m_tail->waitForLead(kWaitForHalf);
    if (state == TailDecoder::State::Running)
        return Status::More;
    if (state == TailDecoder::State::Failed)
        return goOnAlone(0, false);
    const int channels = m_stream.outputChannels();
    const std::vector<int16_t> &lead = m_tail->lead();
    const long long leadFrames = (long long)lead.size() / channels;
    const bool wholeLead = leadFrames == m_leadFrames;
    if (m_checked == leadFrames && wholeLead) {
        m_phase = Phase::Joining;
        return Status::More;
    }
    // Where the second half ended within its lead, the first decoder has to end there too.
    const long long wanted = wholeLead ? leadFrames - m_checked : kStepFrames;
    Mpg123Stream::ReadStatus status = Mpg123Stream::ReadStatus::More;
    const long long frames = m_stream.read(m_buffer.data(), std::min(kStepFrames, wanted), &status);
    const bool ended = status == Mpg123Stream::ReadStatus::End;
    const bool same = m_checked + frames <= leadFrames &&
                      std::equal(m_buffer.begin(), m_buffer.begin() + frames * channels,
                                 lead.begin() + m_checked * channels);
    if (!same)
        return goOnAlone(frames, ended);
    m_checked += frames;
    if (!ended)
        return Status::More;
    if (m_checked == leadFrames && !wholeLead)
        return awaitSecondHalf();
    return goOnAlone(0, true);
}

WavDecodeJob::Status WavDecodeJob::awaitSecondHalf() {
    const TailDecoder::State state = m_tail->waitForEnd(kWaitForHalf);
    if (state == TailDecoder::State::Failed)
        return goOnAlone(0, false);
    if (state != TailDecoder::State::Finished)
        return Status::More;
    m_tail.reset();
    m_phase = Phase::Alone;
    m_joined = true;
    return finish();
}

WavDecodeJob::Status WavDecodeJob::goOnAlone(long long pending, bool ended) {
    if (m_tail) {
        m_tail->stop();
        m_writer->dropPlaced();
        if (m_checked > 0 && !m_writer->write(m_tail->lead().data(), m_checked))
            return fail(m_writer->errorText());
        m_written += m_checked;
        m_tail.reset();
    }
    m_phase = Phase::Alone;
    if (pending > 0 && !m_writer->write(m_buffer.data(), pending))
        return fail(m_writer->errorText());
    m_written += pending;
    return ended ? finish() : Status::More;
}

WavDecodeJob::Status WavDecodeJob::decodeAlone() {
    Mpg123Stream::ReadStatus status = Mpg123Stream::ReadStatus::More;
    const long long frames = m_stream.read(m_buffer.data(), kStepFrames, &status);
    if (frames > 0 && !m_writer->write(m_buffer.data(), frames))
        return fail(m_writer->errorText());
    m_written += frames;
    if (status == Mpg123Stream::ReadStatus::End)
        return finish();
    return Status::More;
}

WavDecodeJob::Status WavDecodeJob::finish() {
    if (!m_writer->commit())
        return fail(m_writer->errorText());
    return Status::Done;
}

WavDecodeJob::Status WavDecodeJob::fail(const QString &message) {
    m_tail.reset();
    m_error = message;
    return Status::Failed;
}
