#include "engine/PlaybackWorker.h"

#include "engine/FileOpener.h"
#include "engine/Mpg123Stream.h"
#include "engine/NullOutput.h"
#include "engine/PeakTap.h"
#include "engine/PulseConnection.h"
#include "engine/PulseOutput.h"
#include "engine/WavDecodeJob.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <cmath>
#include <filesystem>

namespace {

using Clock = std::chrono::steady_clock;

// Progress events of a WAV job come at most this often.
constexpr auto kReportInterval = std::chrono::milliseconds(20);
// While playing, the worker wakes when half the output's buffer wants refilling, but
// never sooner than the first bound nor later than the second.
constexpr auto kShortestStep = std::chrono::milliseconds(20);
constexpr auto kLongestStep = std::chrono::milliseconds(500);
// Without a sound server: how often one is tried, and how long an attempt may take.
constexpr auto kRetryInterval = std::chrono::milliseconds(1000);
constexpr auto kRetryTimeout = std::chrono::milliseconds(2000);
constexpr auto kRetryCheck = std::chrono::milliseconds(100);
// Samples decoded per step while playing: no more than the sound server's buffer holds.
constexpr size_t kPlaySamples = size_t(1) << 15;
constexpr int kConnectTimeoutMs = 2000;
// With the last sample of a file written and the queued file not open yet, the output is
// drained once it holds this little: a drain comes early enough to end the file cleanly,
// and the wait before it leaves the opener, and the owner told of a start, time to act.
constexpr auto kDrainMargin = std::chrono::milliseconds(250);
// How long the queued file may still take to open once the current one was heard out:
// a short gap, then the file ends as it does with nothing queued.
constexpr auto kLateNextWait = std::chrono::milliseconds(500);

long long framesIn(Clock::duration span, int rate) {
    return std::chrono::duration_cast<std::chrono::microseconds>(span).count() * rate / 1000000;
}

Clock::duration timeOf(long long frames, int rate) {
    return std::chrono::duration_cast<Clock::duration>(
        std::chrono::microseconds(std::max(0LL, frames) * 1000000 / std::max(1, rate)));
}

bool sameFile(const QString &a, const QString &b) {
    std::error_code error;
    return std::filesystem::equivalent(QFile::encodeName(a).toStdString(),
                                       QFile::encodeName(b).toStdString(), error);
}

} // namespace

PlaybackWorker::PlaybackWorker(EventSink sink, PeakTap &tap, AudioOutputFactory outputs)
    : m_sink(std::move(sink)), m_tap(tap), m_outputs(std::move(outputs)),
      m_opener(
          std::make_unique<FileOpener>([this](std::uint64_t ticket, FileOpener::Result result) {
              Command command{Command::Kind::NextOpened, ticket};
              command.stream = std::move(result.stream);
              command.tags = std::move(result.tags);
              command.fileSize = result.fileSize;
              command.error = result.error;
              send(std::move(command));
          })) {
    m_thread = std::thread([this] { run(); });
}

PlaybackWorker::~PlaybackWorker() {
    m_opener.reset();
    m_quitting = true;
    send(Command{Command::Kind::Quit});
    m_thread.join();
}

void PlaybackWorker::send(Command command) {
    {
        const std::lock_guard lock(m_mutex);
        m_commands.push_back(std::move(command));
    }
    m_wake.notify_one();
}

void PlaybackWorker::supersede(std::uint64_t epoch) {
    m_newestEpoch = epoch;
}

void PlaybackWorker::load(std::uint64_t epoch, std::unique_ptr<Mpg123Stream> stream,
                          const QString &wavPath) {
    supersede(epoch);
    Command command{Command::Kind::Load, epoch};
    command.stream = std::move(stream);
    command.wavPath = wavPath;
    send(std::move(command));
}

void PlaybackWorker::open(std::uint64_t epoch, const QString &path) {
    supersede(epoch);
    Command command{Command::Kind::Open, epoch};
    command.path = path;
    send(std::move(command));
}

void PlaybackWorker::queueNext(std::uint64_t ticket, const QString &path) {
    Command command{Command::Kind::Queue, ticket};
    command.path = path;
    send(std::move(command));
}

void PlaybackWorker::play() {
    send(Command{Command::Kind::Play});
}

void PlaybackWorker::setPaused(bool paused) {
    send(Command{paused ? Command::Kind::Pause : Command::Kind::Resume});
}

void PlaybackWorker::stop(std::uint64_t epoch) {
    supersede(epoch);
    send(Command{Command::Kind::Stop, epoch});
}

void PlaybackWorker::seek(std::uint64_t serial, int frame, std::uint64_t track) {
    Command command{Command::Kind::Seek, serial, frame};
    command.track = track;
    send(std::move(command));
}

void PlaybackWorker::setGain(float left, float right) {
    m_gainLeft = left;
    m_gainRight = right;
    send(Command{Command::Kind::Gain});
}

PlaybackPosition PlaybackWorker::position() const {
    const std::lock_guard lock(m_positionMutex);
    PlaybackPosition position = m_position;
    if (position.valid) {
        const long long heard = m_heardAnchor.framesAt(Clock::now());
        position.frame = std::clamp(position.frame + double(heard) / m_framesPerMpegFrame, 0.0,
                                    double(m_positionEnd));
    }
    return position;
}

// heard counts the frames of the output stream; the position counts those of the
// current file, and stops where its last sample was written.
void PlaybackWorker::publish(long long heard, bool running) {
    const std::lock_guard lock(m_positionMutex);
    m_position.epoch = m_epoch;
    m_position.seek = m_seek;
    m_position.track = m_track;
    m_position.frame = m_segmentFrame;
    m_position.running = running;
    m_position.valid = m_stream && !m_decoding && m_mode != Mode::Stopped;
    if (!m_position.valid)
        return;
    m_framesPerMpegFrame = std::max(1, m_stream->info().samplesPerFrame);
    m_positionEnd = m_stream->info().totalFrames;
    m_heardAnchor.frames = std::max(0LL, heard - m_segmentOffset);
    m_heardAnchor.limit = m_next.startsAt.value_or(m_segmentWritten) - m_segmentOffset;
    m_heardAnchor.at = Clock::now();
    m_heardAnchor.rate = m_stream->info().sampleRate;
    m_heardAnchor.running = running;
}

void PlaybackWorker::install(std::uint64_t epoch, std::unique_ptr<Mpg123Stream> stream,
                             const QString &wavPath) {
    endSegment();
    m_wav.reset();
    dropNext();
    m_announcement.reset();
    m_stream = std::move(stream);
    m_wavPath = wavPath;
    m_epoch = epoch;
    m_track = 0;
    m_mode = Mode::Stopped;
    m_decoding = false;
    m_startFrame = 0;
    if (!m_pulse) {
        // Try the sound server again for the new file.
        m_output.reset();
        m_connecting.reset();
        m_nextConnect = {};
    }
    publish(0, false);
}

void PlaybackWorker::openForPlaying(std::uint64_t epoch, const QString &path) {
    install(epoch, nullptr, {});
    const auto superseded = [this, epoch] {
        return m_quitting || m_newestEpoch != epoch;
    };
    QString error;
    std::unique_ptr<Mpg123Stream> stream =
        Mpg123Stream::open(path, Mpg123Stream::Output::Stereo, &error, superseded);
    if (superseded())
        return;
    if (!stream) {
        post(PlaybackEvent::Kind::OpenFailed, 0, error);
        return;
    }
    PlaybackEvent opened;
    opened.kind = PlaybackEvent::Kind::Opened;
    opened.epoch = m_epoch;
    opened.seek = m_seek;
    opened.info = stream->info();
    opened.tags = Mp3Tags::read(path);
    opened.fileSize = QFileInfo(path).size();
    m_stream = std::move(stream);
    publish(0, false);
    m_sink(opened);
}

void PlaybackWorker::run() {
    for (;;) {
        std::deque<Command> commands;
        {
            std::unique_lock lock(m_mutex);
            auto pending = [this] {
                return !m_commands.empty();
            };
            if (m_mode != Mode::Playing)
                m_wake.wait(lock, pending);
            else if (!m_decoding)
                m_wake.wait_until(lock, m_nextTick, [&] { return pending() || m_serverChanged; });
            m_serverChanged = false;
            commands.swap(m_commands);
        }
        for (Command &command : commands) {
            if (command.kind == Command::Kind::Quit) {
                endSegment();
                m_wav.reset();
                return;
            }
            handle(command);
        }
        if (m_mode == Mode::Playing) {
            if (m_decoding)
                decodeStep();
            else
                playStep();
        }
    }
}

void PlaybackWorker::handle(Command &command) {
    switch (command.kind) {
    case Command::Kind::Load:
        install(command.serial, std::move(command.stream), command.wavPath);
        break;
    case Command::Kind::Open:
        openForPlaying(command.serial, command.path);
        break;
    case Command::Kind::Queue:
        queue(command.serial, command.path);
        break;
    case Command::Kind::NextOpened:
        nextOpened(command);
        break;
    case Command::Kind::Play:
        if (!m_stream)
            break;
        if (m_mode == Mode::Paused) {
            Command resume{Command::Kind::Resume};
            handle(resume);
        } else if (m_mode == Mode::Stopped) {
            if (m_wavPath.isEmpty())
                startPlaying();
            else
                startDecoding();
        }
        break;
    case Command::Kind::Pause:
        if (m_mode != Mode::Playing)
            break;
        m_mode = Mode::Paused;
        if (!m_decoding) {
            m_output->setPaused(true);
            m_tap.silence();
            publish(m_output->heardFrames(), false);
        }
        break;
    case Command::Kind::Resume:
        if (m_mode != Mode::Paused)
            break;
        m_mode = Mode::Playing;
        if (!m_decoding) {
            m_output->setPaused(false);
            publish(m_output->heardFrames(), true);
        }
        m_nextTick = Clock::now();
        break;
    case Command::Kind::Stop:
        m_epoch = command.serial;
        endSegment();
        m_wav.reset();
        dropNext();
        m_announcement.reset();
        m_mode = Mode::Stopped;
        m_decoding = false;
        m_startFrame = 0;
        publish(0, false);
        break;
    case Command::Kind::Seek: {
        m_seek = command.serial;
        if (!m_stream || m_decoding)
            break;
        if (m_mode != Mode::Stopped)
            handOverIfHeard(m_output->heardFrames());
        if (command.track != m_track)
            break;
        const int frame = std::max(0, command.frame);
        if (m_mode == Mode::Stopped) {
            m_startFrame = frame;
        } else if (frame >= m_stream->info().totalFrames && m_next.stream) {
            startNext(m_mode == Mode::Paused);
        } else if (frame >= m_stream->info().totalFrames && nextOpening()) {
            // As at the end of the file: the output is heard out, and the open has
            // kLateNextWait to finish.
            endSegment();
            m_next.startsAt.reset();
            m_segmentOffset = 0;
            m_segmentFrame = m_stream->info().totalFrames;
            m_segmentWritten = 0;
            m_endOfStream = true;
            m_draining = true;
            m_drainedAt = Clock::now();
            m_nextTick = Clock::now();
        } else if (frame >= m_stream->info().totalFrames) {
            endSegment();
            m_mode = Mode::Stopped;
            m_startFrame = 0;
            publish(0, false);
            post(PlaybackEvent::Kind::Ended);
        } else {
            startSegment(frame, m_mode == Mode::Paused);
            if (m_mode != Mode::Stopped)
                report(frame, true);
        }
        break;
    }
    case Command::Kind::Gain:
        m_tap.setGain(m_gainLeft, m_gainRight);
        if (m_output)
            m_output->setVolume(m_gainLeft, m_gainRight);
        break;
    case Command::Kind::Quit:
        break;
    }
}

void PlaybackWorker::startPlaying() {
    const int frame = m_startFrame;
    m_startFrame = 0;
    if (frame >= m_stream->info().totalFrames) {
        post(PlaybackEvent::Kind::Ended);
        return;
    }
    startSegment(frame, false);
}

void PlaybackWorker::ensureOutput() {
    if (m_output)
        return;
    if (m_outputs) {
        useOutput(m_outputs());
        return;
    }
    if (!m_pulse && Clock::now() >= m_nextConnect) {
        m_pulse = PulseConnection::connect(kConnectTimeoutMs, nullptr, serverChanged());
        m_nextConnect = Clock::now() + kRetryInterval;
    }
    if (m_pulse)
        useOutput(std::make_unique<PulseOutput>(*m_pulse));
    else
        useOutput(std::make_unique<NullOutput>());
}

// A broken or newly ready connection wakes the worker at once.
std::function<void()> PlaybackWorker::serverChanged() {
    return [this] {
        {
            const std::lock_guard lock(m_mutex);
            m_serverChanged = true;
        }
        m_wake.notify_one();
    };
}

void PlaybackWorker::useOutput(std::unique_ptr<AudioOutput> output) {
    m_output = std::move(output);
    m_silent = dynamic_cast<NullOutput *>(m_output.get()) != nullptr;
    m_output->setVolume(m_gainLeft, m_gainRight);
}

void PlaybackWorker::useBuffer(size_t samples) {
    if (m_buffer.size() != samples)
        m_buffer = std::vector<int16_t>(samples);
}

void PlaybackWorker::startSegment(int frame, bool paused) {
    if ((frame != 0 || m_stream->tell() != 0) && !m_stream->seekFrame(frame)) {
        endSegment();
        m_mode = Mode::Stopped;
        post(PlaybackEvent::Kind::Ended);
        return;
    }
    openSegment(frame, paused);
}

// A new output stream for the current file from where its decoding stands, which is
// heard as `frame`; nothing of the queued file is in it.
void PlaybackWorker::openSegment(double frame, bool paused) {
    ensureOutput();
    useBuffer(kPlaySamples);
    const Mp3StreamInfo &info = m_stream->info();
    m_outputRate = info.sampleRate;
    m_outputChannels = m_stream->outputChannels();
    if (!m_output->open(m_outputRate, m_outputChannels, paused, nullptr)) {
        m_output.reset();
        m_pulse.reset();
        useOutput(std::make_unique<NullOutput>());
        m_output->open(m_outputRate, m_outputChannels, paused, nullptr);
    }
    m_tap.restart(info.sampleRate);
    m_segmentOffset = 0;
    m_segmentFrame = frame;
    m_segmentSample = m_stream->tell();
    m_segmentWritten = 0;
    m_next.startsAt.reset();
    m_endOfStream = false;
    m_draining = false;
    m_playingNow = false;
    m_drainedAt.reset();
    m_lastFrame = -1;
    m_mode = paused ? Mode::Paused : Mode::Playing;
    publish(0, !paused);
    m_nextTick = Clock::now();
}

void PlaybackWorker::endSegment() {
    if (m_output)
        m_output->close();
    m_tap.silence();
}

// The sound server went away in the middle: go on silently from what was heard, and
// look for the server again from the next step on.
void PlaybackWorker::fallBackToSilence() {
    const int frame = clockFrame();
    m_output.reset();
    m_pulse.reset();
    m_nextConnect = Clock::now();
    useOutput(std::make_unique<NullOutput>());
    startSegment(frame, false);
}

// Playing silently: a connection is started in the background, so that the steps go
// on at the clock's pace; when it is ready, the sound starts where the clock is.
void PlaybackWorker::tryServerAgain() {
    if (m_pulse || m_outputs)
        return;
    const auto now = Clock::now();
    if (!m_connecting) {
        if (now < m_nextConnect)
            return;
        m_nextConnect = now + kRetryInterval;
        m_connecting = PulseConnection::begin(nullptr, serverChanged());
        m_connectingSince = now;
        if (!m_connecting)
            return;
    }
    switch (m_connecting->state()) {
    case PulseConnection::State::Connecting:
        if (now - m_connectingSince > kRetryTimeout)
            m_connecting.reset();
        return;
    case PulseConnection::State::Failed:
        m_connecting.reset();
        return;
    case PulseConnection::State::Ready:
        break;
    }
    const int frame = clockFrame();
    m_output.reset();
    m_pulse = std::move(m_connecting);
    useOutput(std::make_unique<PulseOutput>(*m_pulse));
    startSegment(frame, false);
}

void PlaybackWorker::playStep() {
    if (m_output->failed()) {
        fallBackToSilence();
        return;
    }
    tryServerAgain();
    if (m_mode != Mode::Playing)
        return;
    if (!m_draining)
        fill();
    long long heard = m_output->heardFrames();
    handOverIfHeard(heard);
    if (m_announcement && heard > 0)
        m_sink(*std::exchange(m_announcement, std::nullopt));
    if (m_endOfStream && !m_draining && !waitsForNext(heard)) {
        m_output->drain();
        m_draining = true;
        heard = m_output->heardFrames();
    }
    // Without a sound server nothing is heard, whatever the clock says.
    m_tap.setHeard(heard, m_pulse != nullptr);
    if (m_draining && m_output->drained()) {
        if (m_announcement)
            m_sink(*std::exchange(m_announcement, std::nullopt));
        if (m_next.stream) {
            startNext(false);
            return;
        }
        if (nextOpening()) {
            const auto now = Clock::now();
            if (!m_drainedAt)
                m_drainedAt = now;
            if (now < *m_drainedAt + kLateNextWait) {
                publish(heard, true);
                m_nextTick = *m_drainedAt + kLateNextWait;
                return;
            }
            dropNext();
        }
        // Everything was heard: the last frame counts as played.
        m_segmentOffset = 0;
        m_segmentFrame = m_stream->info().totalFrames;
        publish(0, false);
        report(m_stream->info().totalFrames, true);
        endSegment();
        m_mode = Mode::Stopped;
        post(PlaybackEvent::Kind::Ended);
        return;
    }
    publish(heard, true);
    m_nextTick = nextStep(heard);
}

// Wakes when half the output wants refilling, when the last of it is heard while it
// drains or when it is down to kDrainMargin while waiting for the queued file, and when
// the queued file's first sample is heard.
PlaybackWorker::Clock::time_point PlaybackWorker::nextStep(long long heard) {
    const int rate = std::max(1, m_outputRate);
    long long frames = 0;
    if (m_draining)
        frames = m_segmentWritten - heard;
    else if (m_endOfStream)
        frames = m_segmentWritten - heard - framesIn(kDrainMargin, rate);
    else
        frames = m_output->bufferFrames() / 2 - m_output->writableFrames();
    auto wait = std::clamp<Clock::duration>(timeOf(frames, rate), kShortestStep, kLongestStep);
    if (!m_pulse && !m_outputs)
        wait = std::min<Clock::duration>(wait, kRetryCheck);
    if (m_next.startsAt)
        wait = std::min(wait, timeOf(*m_next.startsAt - heard, rate));
    return Clock::now() + wait;
}

Mpg123Stream &PlaybackWorker::feed() const {
    return m_next.startsAt ? *m_next.stream : *m_stream;
}

void PlaybackWorker::fill() {
    const long long capacity = (long long)m_buffer.size() / m_outputChannels;
    long long room = m_output->writableFrames();
    while (!m_endOfStream || followOn()) {
        Mpg123Stream &stream = feed();
        if (room < stream.info().samplesPerFrame)
            return;
        Mpg123Stream::ReadStatus status = Mpg123Stream::ReadStatus::More;
        const int channels = stream.outputChannels();
        const long long frames = stream.read(m_buffer.data(), std::min(room, capacity), &status);
        if (frames > 0) {
            m_tap.append(m_buffer.data(), frames, channels);
            if (!m_output->write(m_buffer.data(), frames))
                return;
            m_segmentWritten += frames;
        }
        if (status == Mpg123Stream::ReadStatus::End)
            m_endOfStream = true;
        else if (frames == 0)
            return;
        room -= frames;
    }
}

void PlaybackWorker::startDecoding() {
    if (sameFile(m_stream->path(), m_wavPath)) {
        failJob(QStringLiteral("Cannot write \u201C%1\u201D: it is the MP3 file being decoded.")
                    .arg(QDir::toNativeSeparators(m_wavPath)));
        return;
    }
    if (m_stream->tell() != 0)
        m_stream->seekFrame(0);
    QString error;
    m_wav =
        WavDecodeJob::start(*m_stream, m_wavPath, WavDecodeJob::Halves::WhenACoreIsFree, &error);
    if (!m_wav) {
        failJob(error);
        return;
    }
    m_decoding = true;
    m_mode = Mode::Playing;
    m_lastFrame = -1;
}

void PlaybackWorker::decodeStep() {
    switch (m_wav->step()) {
    case WavDecodeJob::Status::Failed:
        failJob(m_wav->errorText());
        return;
    case WavDecodeJob::Status::Done:
        m_wav.reset();
        m_decoding = false;
        m_mode = Mode::Stopped;
        report(lastFrame(), true);
        post(PlaybackEvent::Kind::Ended);
        return;
    case WavDecodeJob::Status::More:
        break;
    }
    report(m_wav->frameReached(), false);
}

void PlaybackWorker::failJob(const QString &message) {
    m_wav.reset();
    m_decoding = false;
    m_mode = Mode::Stopped;
    post(PlaybackEvent::Kind::Failed, 0, message);
}

int PlaybackWorker::lastFrame() const {
    return std::max(0, m_stream->info().totalFrames - 1);
}

// The frame the position shows now, which may run ahead of a broken output's last word;
// a queued file whose first sample that reaches takes over first.
int PlaybackWorker::clockFrame() {
    long long heard = 0;
    {
        const std::lock_guard lock(m_positionMutex);
        heard = m_heardAnchor.framesAt(Clock::now()) + m_segmentOffset;
    }
    heard = std::max(heard, m_output->heardFrames());
    handOverIfHeard(heard);
    return frameAt(heard);
}

int PlaybackWorker::frameAt(long long heardFrames) const {
    const auto frame = (long long)heardFrame(heardFrames);
    return int(std::clamp<long long>(frame, 0, m_stream->info().totalFrames));
}

void PlaybackWorker::report(int frame, bool always) {
    const auto now = Clock::now();
    if (frame == m_lastFrame)
        return;
    if (!always && now - m_lastReport < kReportInterval - std::chrono::milliseconds(1))
        return;
    m_lastFrame = frame;
    m_lastReport = now;
    post(PlaybackEvent::Kind::Frame, frame);
}

PlaybackEvent PlaybackWorker::event(PlaybackEvent::Kind kind) const {
    PlaybackEvent made;
    made.kind = kind;
    made.epoch = m_epoch;
    made.seek = m_seek;
    made.track = m_track;
    return made;
}

void PlaybackWorker::post(PlaybackEvent::Kind kind, int frame, const QString &message) {
    PlaybackEvent made = event(kind);
    made.frame = frame;
    made.message = message;
    m_sink(made);
}

void PlaybackWorker::queue(std::uint64_t ticket, const QString &path) {
    if (!path.isEmpty() && path == m_next.path)
        return;
    if (m_mode != Mode::Stopped && !m_decoding) {
        handOverIfHeard(m_output->heardFrames());
        if (m_next.startsAt)
            restartAtHeard();
    }
    dropNext();
    if (path.isEmpty() || !m_stream || !m_wavPath.isEmpty())
        return;
    m_next.ticket = ticket;
    m_next.path = path;
    m_opener->open(ticket, path);
    m_nextTick = Clock::now();
}

void PlaybackWorker::nextOpened(Command &command) {
    if (command.serial != m_next.ticket || m_next.stream)
        return;
    m_nextTick = Clock::now();
    if (!command.stream) {
        PlaybackEvent failed = event(PlaybackEvent::Kind::NextFailed);
        failed.message = command.error;
        failed.path = m_next.path;
        m_next = {};
        m_sink(failed);
        return;
    }
    m_next.stream = std::move(command.stream);
    m_next.tags = std::move(command.tags);
    m_next.fileSize = command.fileSize;
}

// Whatever of the queued file was written must be gone from the output first.
void PlaybackWorker::dropNext() {
    if (m_next.ticket != 0)
        m_opener->cancel();
    m_next = {};
}

bool PlaybackWorker::nextFitsOutput() const {
    return m_next.stream && m_next.stream->info().sampleRate == m_outputRate &&
           m_next.stream->outputChannels() == m_outputChannels;
}

double PlaybackWorker::heardFrame(long long heard) const {
    return m_segmentFrame + double(std::max(0LL, heard - m_segmentOffset)) /
                                std::max(1, m_stream->info().samplesPerFrame);
}

long long PlaybackWorker::heardSample(long long heard) const {
    return m_segmentSample + std::max(0LL, heard - m_segmentOffset);
}

// A new output stream goes on with the current file from the sample heard now, without
// what followed it in the old one.
void PlaybackWorker::restartAtHeard() {
    const long long heard = m_output->heardFrames();
    const double frame = heardFrame(heard);
    const bool paused = m_mode == Mode::Paused;
    if (m_stream->seekSample(heardSample(heard)))
        openSegment(frame, paused);
    else
        startSegment(int(frame), paused);
}

// At the end of what was written, the queued file follows in the same output stream
// when it is open and fits it.
bool PlaybackWorker::followOn() {
    if (m_next.startsAt || !nextFitsOutput())
        return false;
    if (m_next.stream->tell() != 0 && !m_next.stream->seekFrame(0))
        return false;
    m_next.startsAt = m_segmentWritten;
    m_endOfStream = false;
    return true;
}

// The queued file's first sample is heard: it becomes the current file, its part of the
// output stream starting where it was written.
void PlaybackWorker::handOverIfHeard(long long heard) {
    if (!m_next.startsAt || heard < *m_next.startsAt)
        return;
    QueuedFile next = std::exchange(m_next, {});
    m_segmentOffset = *next.startsAt;
    m_segmentFrame = 0.0;
    m_segmentSample = 0;
    m_stream = std::move(next.stream);
    const PlaybackEvent started = nextStarted(next);
    publish(heard, m_mode == Mode::Playing);
    m_sink(started);
}

// The queued file starts in an output stream of its own; NextStarted waits until that
// is heard.
void PlaybackWorker::startNext(bool paused) {
    QueuedFile next = std::exchange(m_next, {});
    m_stream = std::move(next.stream);
    const PlaybackEvent started = nextStarted(next);
    startSegment(0, paused);
    if (m_mode != Mode::Stopped)
        m_announcement = started;
}

PlaybackEvent PlaybackWorker::nextStarted(QueuedFile &file) {
    ++m_track;
    m_lastFrame = -1;
    PlaybackEvent started = event(PlaybackEvent::Kind::NextStarted);
    started.info = m_stream->info();
    started.tags = std::move(file.tags);
    started.fileSize = file.fileSize;
    return started;
}

// Whether the end of what was written plays on, without a drain, to leave room for a
// queued file: one still opening, or one the owner may queue once it hears that the file
// written last has started (it is queued, or took over from a queued file). Not once the
// output holds kDrainMargin or less.
bool PlaybackWorker::waitsForNext(long long heard) {
    if (!nextOpening() && !m_next.startsAt && m_track == 0)
        return false;
    if (m_segmentWritten - heard <= framesIn(kDrainMargin, m_outputRate))
        return false;
    if (!m_playingNow) {
        m_output->playNow();
        m_playingNow = true;
    }
    return true;
}
