/*
 * Opens an MP3 either on the owner's thread (OpenFile) or on the worker (OpenForPlaying). It
 * forwards play, pause, seek, volume and queued-next commands to a PlaybackWorker created on first
 * use, and turns that worker's events into signals. Three counters mark stale data: m_epoch
 * changes on every open or stop, m_seekSerial on every seek, and m_track when a queued file takes
 * over. An event or position read carrying an older value is ignored. Polling, seeking and queuing
 * happen only when playing to the sound server (empty output); when writing to an output path,
 * progress comes only from the worker's Frame events.
 */
#include "engine/Mp3Play.h"

#include "engine/Mpg123Stream.h"
#include "engine/PeakTap.h"
#include "engine/PlaybackWorker.h"

#include <QFileInfo>
#include <QTimer>

#include <algorithm>
#include <cmath>

namespace {

// Kilobits per second: what the header says for a constant rate, else the average
// over the whole stream. Without an Info frame only the average tells the two apart.
int bitrateOf(const Mp3StreamInfo &info, const Mp3Tags &tags, long long fileSize) {
    if (info.infoFrame && !info.variableBitrate)
        return info.headerBitrateKbps;
    const double seconds =
        double(info.totalFrames) * info.samplesPerFrame / std::max(1, info.sampleRate);
    // Only audio bytes count: the bytes before audioStart and the trailing tag bytes are excluded.
    const long long bytes = fileSize - info.audioStart - tags.trailingBytes;
    if (seconds <= 0.0 || bytes <= 0)
        return info.headerBitrateKbps;
    // For example, 4,000,000 bytes over 250 s give 4,000,000 * 8 / 250 / 1000 = 128 kbps.
    const int average = int(std::lround(double(bytes) * 8.0 / seconds / 1000.0));
    // For a stream not marked variable, an average within 2 kbps of the header's rate shows the
    // header's value, so a 127 or 129 average under a 128 header reads 128.
    if (!info.variableBitrate && std::abs(average - info.headerBitrateKbps) <= 2)
        return info.headerBitrateKbps;
    return average;
}

// The position is read at least this often while playing.
constexpr double kLongestPollMs = 250.0;

// Volume steps 0..100 on a cubic curve, which the ear hears as roughly even steps.
float gainOf(short volume) {
    // For example, volume 50 gives 0.5 cubed, a gain of 0.125.
    const double share = volume / 100.0;
    return float(share * share * share);
}

} // namespace

Mp3Play::Mp3Play(QObject *parent) : Mp3Play(AudioOutputFactory(), parent) {}

Mp3Play::Mp3Play(AudioOutputFactory outputs, QObject *parent)
    : AbstractMp3Play(parent), m_outputs(std::move(outputs)), m_tap(std::make_unique<PeakTap>()),
      m_poll(new QTimer(this)) {
    m_poll->setSingleShot(true);
    m_poll->setTimerType(Qt::PreciseTimer);
    connect(m_poll, &QTimer::timeout, this, &Mp3Play::pollPosition);
}

Mp3Play::~Mp3Play() {
    // The worker was given *m_tap and posts calls to this object, so it is destroyed first, in the
    // body, before any member.
    m_worker.reset();
}

PlaybackWorker &Mp3Play::worker() {
    if (!m_worker) {
        m_worker = std::make_unique<PlaybackWorker>(
            [this](const PlaybackEvent &event) {
                QMetaObject::invokeMethod(
                    this, [this, event] { deliver(event); }, Qt::QueuedConnection);
            },
            *m_tap, m_outputs);
        // A volume set before the worker existed takes effect now.
        applyVolume();
    }
    return *m_worker;
}

void Mp3Play::deliver(const PlaybackEvent &event) {
    if (event.epoch != m_epoch)
        return;
    switch (event.kind) {
    case PlaybackEvent::Kind::Frame:
        // Frames from before the latest seek, or from a track already replaced, would make the
        // display jump back.
        if (event.seek == m_seekSerial && event.track == m_track)
            framePlayed(event.frame);
        break;
    case PlaybackEvent::Kind::Ended:
        m_state = PlayState::Stopped;
        m_poll->stop();
        emit PlayEnded();
        break;
    case PlaybackEvent::Kind::Failed:
        m_state = PlayState::Stopped;
        emit Error(event.message);
        break;
    case PlaybackEvent::Kind::Opened:
        m_open = true;
        m_info = event.info;
        m_tags = event.tags;
        m_bitrate = bitrateOf(m_info, m_tags, event.fileSize);
        emit FileOpened();
        break;
    case PlaybackEvent::Kind::OpenFailed:
        m_openError = event.message;
        emit OpenFailed(event.message);
        break;
    case PlaybackEvent::Kind::NextStarted:
        m_track = event.track;
        m_nextPath.clear();
        m_info = event.info;
        m_tags = event.tags;
        m_bitrate = bitrateOf(m_info, m_tags, event.fileSize);
        // Reset so the next read reports the new track's first frame even if its number equals the
        // old one.
        m_lastFrame = -1;
        emit NextStarted();
        if (m_state != PlayState::Stopped)
            m_poll->start(0);
        break;
    case PlaybackEvent::Kind::NextFailed:
        // A failure of a file queued before the one queued now says nothing about it.
        if (event.path != m_nextPath)
            break;
        m_nextPath.clear();
        emit NextFailed(event.path, event.message);
        break;
    }
}

void Mp3Play::framePlayed(int frame) {
    m_lastFrame = frame;
    emit FramePlayed(frame);
    // A reported frame realigns the poll schedule from that frame at once.
    if (m_state == PlayState::Playing && m_output.isEmpty())
        m_poll->start(0);
}

// The next read comes when the clock's whole second changes: elapsed milliseconds are
// the frame times FrameMs, rounded.
void Mp3Play::pollPosition() {
    if (m_state == PlayState::Stopped || !m_worker)
        return;
    const PlaybackPosition position = m_worker->position();
    if (!position.valid || position.epoch != m_epoch || position.seek != m_seekSerial ||
        position.track != m_track) {
        // Stale or not yet valid: read again in 50 ms.
        m_poll->start(int(kLongestPollMs / 5));
        return;
    }
    const int frame = int(position.frame);
    if (frame != m_lastFrame) {
        m_lastFrame = frame;
        emit FramePlayed(frame);
    }
    // Once paused, reads continue until the worker reports it has stopped, so the final position
    // is shown.
    if (m_state != PlayState::Playing) {
        if (position.running)
            m_poll->start(int(kLongestPollMs / 5));
        return;
    }
    if (!position.running) {
        // Playing was asked for and the worker has not started yet.
        m_poll->start(int(kLongestPollMs / 5));
        return;
    }
    const double frameMs = m_info.frameMs;
    // The poll targets the first frame whose rounded time reaches the next second. With frameMs
    // 26.122 and frame 38 (993 ms, second 0), nextFrame is ceil(999.5 / 26.122) = 39. From
    // position 38.0 that is 26.1 ms away, so the timer waits 27 ms. The -0.5 matches llround's
    // rounding. frame + 1 guarantees progress, and the clamp keeps waits between 1 and 250 ms.
    const long long second = std::llround(frame * frameMs) / 1000;
    const double nextFrame =
        std::max(double(frame + 1), std::ceil(((second + 1) * 1000 - 0.5) / frameMs));
    const double untilMs = (nextFrame - position.frame) * frameMs;
    m_poll->start(int(std::clamp(std::ceil(untilMs), 1.0, kLongestPollMs)));
}

void Mp3Play::startOver(const QString &output) {
    ++m_epoch;
    m_state = PlayState::Stopped;
    m_poll->stop();
    m_lastFrame = -1;
    m_track = 0;
    m_nextPath.clear();
    m_output = output;
    m_open = false;
    m_openError.clear();
    m_info = {};
    m_tags = {};
    m_bitrate = -1;
}

void Mp3Play::OpenForPlaying(const QString &path) {
    startOver(QString());
    worker().open(m_epoch, path);
}

void Mp3Play::QueueNext(const QString &path) {
    // Queuing needs a worker and playback to the sound server. m_nextPath holds only the latest
    // path, so a NextFailed for an earlier one is ignored.
    if (!m_worker || !m_output.isEmpty())
        return;
    m_nextPath = path;
    m_worker->queueNext(++m_nextSerial, path);
}

short Mp3Play::OpenFile(const QString &path, const QString &output) {
    startOver(output);
    QString error;
    std::unique_ptr<Mpg123Stream> stream = Mpg123Stream::open(
        path,
        output.isEmpty() ? Mpg123Stream::Output::Stereo : Mpg123Stream::Output::StreamChannels,
        &error);
    if (!stream) {
        m_openError = error;
        if (m_worker)
            m_worker->load(m_epoch, nullptr, {});
        return 1;
    }
    m_open = true;
    m_info = stream->info();
    m_tags = Mp3Tags::read(path);
    m_bitrate = bitrateOf(m_info, m_tags, QFileInfo(path).size());
    worker().load(m_epoch, std::move(stream), output);
    return 0;
}

short Mp3Play::Play() {
    if (!m_open) {
        // Only when writing to an output path is the open failure emitted again, queued and
        // dropped if a newer open or stop comes first.
        if (!m_output.isEmpty()) {
            QMetaObject::invokeMethod(
                this,
                [this, epoch = m_epoch, message = m_openError] {
                    if (epoch == m_epoch)
                        emit Error(message);
                },
                Qt::QueuedConnection);
        }
        return 1;
    }
    // Play while already playing changes nothing and returns 0.
    if (m_state != PlayState::Playing) {
        m_state = PlayState::Playing;
        m_worker->play();
        if (m_output.isEmpty())
            m_poll->start(0);
    }
    return 0;
}

short Mp3Play::Pause() {
    if (m_state == PlayState::Stopped)
        return 1;
    const bool pausing = m_state == PlayState::Playing;
    // Toggles: Pause while paused resumes playing.
    m_state = pausing ? PlayState::Paused : PlayState::Playing;
    m_worker->setPaused(pausing);
    // Pausing reads once more, once the worker has stopped, to show where it stopped.
    if (m_output.isEmpty())
        m_poll->start(pausing ? int(kLongestPollMs / 5) : 0);
    return 0;
}

short Mp3Play::Stop() {
    ++m_epoch;
    m_state = PlayState::Stopped;
    m_poll->stop();
    m_nextPath.clear();
    if (m_worker)
        m_worker->stop(m_epoch);
    return 0;
}

short Mp3Play::Seek(int frame) {
    if (!m_open || !m_output.isEmpty())
        return 1;
    // The new serial makes frames still in flight from before the seek stale.
    m_worker->seek(++m_seekSerial, frame, m_track);
    return 0;
}

bool Mp3Play::SoundServerAnswers() const {
    // Reports true until a worker exists.
    return !m_worker || !m_worker->playingSilently();
}

short Mp3Play::SetVolume(short left, short right) {
    m_volumeLeft = std::clamp<short>(left, 0, 100);
    m_volumeRight = std::clamp<short>(right, 0, 100);
    applyVolume();
    return 0;
}

void Mp3Play::applyVolume() {
    if (m_worker)
        m_worker->setGain(gainOf(m_volumeLeft), gainOf(m_volumeRight));
}

int Mp3Play::TotalFrames() const {
    return m_open ? m_info.totalFrames : 0;
}

float Mp3Play::FrameMs() const {
    return m_open ? float(m_info.frameMs) : 0.0f;
}

QString Mp3Play::GenreName(short &genre) const {
    return Mp3Tags::genreName(genre);
}

short Mp3Play::Channels() const {
    // 1 for mono, 0 for anything else, including when nothing is open.
    return m_open && m_info.channels == 1 ? 1 : 0;
}

int Mp3Play::SampleRate() const {
    // Whole kHz, truncated: 22050 Hz gives 22.
    return m_open ? m_info.sampleRate / 1000 : -1;
}

int Mp3Play::Bitrate() const {
    return m_open ? m_bitrate : -1;
}

int Mp3Play::TotalLength() const {
    // Whole seconds, truncated; max guards against a zero rate.
    return m_open ? int(m_info.totalSamples / std::max(1, m_info.sampleRate)) : 0;
}

short Mp3Play::Layer() const {
    return m_open ? short(m_info.layer) : -1;
}

short Mp3Play::MpegVersion() const {
    return m_open ? short(m_info.mpegVersion) : -1;
}

short Mp3Play::MpegMode() const {
    return m_open ? short(m_info.mode) : -1;
}

bool Mp3Play::IsCopyrighted() const {
    return m_open && m_info.copyrighted;
}

bool Mp3Play::IsOriginal() const {
    return m_open && m_info.original;
}

bool Mp3Play::HasCrc() const {
    return m_open && m_info.crc;
}
