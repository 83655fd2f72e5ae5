#include "engine/PlaybackWorker.h"

#include "engine/Mpg123Stream.h"
#include "engine/NullOutput.h"
#include "engine/PeakTap.h"
#include "engine/PulseConnection.h"
#include "engine/PulseOutput.h"
#include "engine/WavFileWriter.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <cmath>
#include <filesystem>

namespace {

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
// Samples decoded per step: large blocks keep a WAV job at the decoder's own speed;
// playing needs no more than the sound server's buffer holds.
constexpr size_t kDecodeSamples = size_t(1) << 19;
constexpr size_t kPlaySamples = size_t(1) << 15;
constexpr int kConnectTimeoutMs = 2000;

bool sameFile(const QString &a, const QString &b) {
    std::error_code error;
    return std::filesystem::equivalent(QFile::encodeName(a).toStdString(),
                                       QFile::encodeName(b).toStdString(), error);
}

} // namespace

PlaybackWorker::PlaybackWorker(EventSink sink, PeakTap &tap) : m_sink(std::move(sink)), m_tap(tap) {
    m_thread = std::thread([this] { run(); });
}

PlaybackWorker::~PlaybackWorker() {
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

void PlaybackWorker::seek(std::uint64_t serial, int frame) {
    send(Command{Command::Kind::Seek, serial, frame});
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

void PlaybackWorker::publish(long long heard, bool running) {
    const std::lock_guard lock(m_positionMutex);
    m_position.epoch = m_epoch;
    m_position.seek = m_seek;
    m_position.frame = m_segmentFrame;
    m_position.running = running;
    m_position.valid = m_stream && !m_decoding && m_mode != Mode::Stopped;
    if (!m_position.valid)
        return;
    m_framesPerMpegFrame = std::max(1, m_stream->info().samplesPerFrame);
    m_positionEnd = m_stream->info().totalFrames;
    m_heardAnchor.frames = heard;
    m_heardAnchor.limit = m_segmentWritten;
    m_heardAnchor.at = Clock::now();
    m_heardAnchor.rate = m_stream->info().sampleRate;
    m_heardAnchor.running = running;
}

void PlaybackWorker::install(std::uint64_t epoch, std::unique_ptr<Mpg123Stream> stream,
                             const QString &wavPath) {
    endSegment();
    m_wav.reset();
    m_stream = std::move(stream);
    m_wavPath = wavPath;
    m_epoch = epoch;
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
        m_mode = Mode::Stopped;
        m_decoding = false;
        m_startFrame = 0;
        publish(0, false);
        break;
    case Command::Kind::Seek: {
        m_seek = command.serial;
        if (!m_stream || m_decoding)
            break;
        const int frame = std::max(0, command.frame);
        if (m_mode == Mode::Stopped) {
            m_startFrame = frame;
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
    ensureOutput();
    useBuffer(kPlaySamples);
    const Mp3StreamInfo &info = m_stream->info();
    if ((frame != 0 || m_stream->tell() != 0) && !m_stream->seekFrame(frame)) {
        endSegment();
        m_mode = Mode::Stopped;
        post(PlaybackEvent::Kind::Ended);
        return;
    }
    if (!m_output->open(info.sampleRate, m_stream->outputChannels(), paused, nullptr)) {
        m_output.reset();
        m_pulse.reset();
        useOutput(std::make_unique<NullOutput>());
        m_output->open(info.sampleRate, m_stream->outputChannels(), paused, nullptr);
    }
    m_tap.restart(info.sampleRate);
    m_segmentFrame = frame;
    m_segmentWritten = 0;
    m_endOfStream = false;
    m_draining = false;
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
    if (m_pulse)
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
    if (!m_endOfStream)
        fill();
    if (m_endOfStream && !m_draining) {
        m_output->drain();
        m_draining = true;
    }
    const long long heard = m_output->heardFrames();
    // Without a sound server nothing is heard, whatever the clock says.
    m_tap.setHeard(heard, m_pulse != nullptr);
    if (m_draining && m_output->drained()) {
        // Everything was heard: the last frame counts as played.
        m_segmentFrame = m_stream->info().totalFrames;
        publish(0, false);
        report(m_segmentFrame, true);
        endSegment();
        m_mode = Mode::Stopped;
        post(PlaybackEvent::Kind::Ended);
        return;
    }
    publish(heard, true);
    m_nextTick = nextStep(heard);
}

PlaybackWorker::Clock::time_point PlaybackWorker::nextStep(long long heard) {
    const int rate = std::max(1, m_stream->info().sampleRate);
    long long frames = 0;
    if (m_draining)
        frames = m_segmentWritten - heard;
    else
        frames = m_output->bufferFrames() / 2 - m_output->writableFrames();
    auto wait = std::chrono::duration_cast<Clock::duration>(
        std::chrono::microseconds(std::max(0LL, frames) * 1000000 / rate));
    wait = std::clamp<Clock::duration>(wait, kShortestStep, kLongestStep);
    if (!m_pulse)
        wait = std::min<Clock::duration>(wait, kRetryCheck);
    return Clock::now() + wait;
}

void PlaybackWorker::fill() {
    const int channels = m_stream->outputChannels();
    const long long capacity = (long long)m_buffer.size() / channels;
    const long long minimum = m_stream->info().samplesPerFrame;
    long long room = m_output->writableFrames();
    while (room >= minimum && !m_endOfStream) {
        Mpg123Stream::ReadStatus status = Mpg123Stream::ReadStatus::More;
        const long long frames = m_stream->read(m_buffer.data(), std::min(room, capacity), &status);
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
    m_wav = WavFileWriter::create(m_wavPath, m_stream->info().sampleRate,
                                  m_stream->outputChannels(), &error);
    if (!m_wav) {
        failJob(error);
        return;
    }
    useBuffer(kDecodeSamples);
    m_decoding = true;
    m_mode = Mode::Playing;
    m_lastFrame = -1;
}

void PlaybackWorker::decodeStep() {
    const int channels = m_stream->outputChannels();
    Mpg123Stream::ReadStatus status = Mpg123Stream::ReadStatus::More;
    const long long frames =
        m_stream->read(m_buffer.data(), (long long)m_buffer.size() / channels, &status);
    if (frames > 0 && !m_wav->write(m_buffer.data(), frames)) {
        failJob(m_wav->errorText());
        return;
    }
    if (status == Mpg123Stream::ReadStatus::End) {
        if (!m_wav->commit()) {
            failJob(m_wav->errorText());
            return;
        }
        m_wav.reset();
        m_decoding = false;
        m_mode = Mode::Stopped;
        report(lastFrame(), true);
        post(PlaybackEvent::Kind::Ended);
        return;
    }
    report(std::clamp(m_stream->tellFrame(), 0, lastFrame()), false);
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

// The frame the position shows now, which may run ahead of a broken output's last word.
int PlaybackWorker::clockFrame() const {
    const std::lock_guard lock(m_positionMutex);
    const long long heard = m_heardAnchor.framesAt(Clock::now());
    return frameAt(std::max(heard, m_output->heardFrames()));
}

int PlaybackWorker::frameAt(long long heardFrames) const {
    const long long frame = m_segmentFrame + heardFrames / m_stream->info().samplesPerFrame;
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

void PlaybackWorker::post(PlaybackEvent::Kind kind, int frame, const QString &message) {
    PlaybackEvent event;
    event.kind = kind;
    event.epoch = m_epoch;
    event.seek = m_seek;
    event.frame = frame;
    event.message = message;
    m_sink(event);
}
