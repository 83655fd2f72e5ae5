#include "app/PlaybackSession.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace {
// Frames to whole elapsed seconds: milliseconds rounded half to even into 32 bits, then
// divided by 1000 without remainder.
int wholeSeconds(int frame, float frameMs) {
    const double ms = std::nearbyint(static_cast<double>(frame) * static_cast<double>(frameMs));
    const double clamped = std::clamp(ms, -2147483648.0, 2147483647.0);
    return static_cast<int>(clamped) / 1000;
}
} // namespace

PlaybackSession::PlaybackSession(AbstractMp3Play *engine, QObject *parent)
    : QObject(parent), m_engine(engine) {
    m_openDelay.setObjectName(QStringLiteral("openDelay"));
    m_openDelay.setInterval(OpenDelayMs);
    connect(&m_openDelay, &QTimer::timeout, this, &PlaybackSession::openAndPlay);
    connect(engine, &AbstractMp3Play::FramePlayed, this, &PlaybackSession::framePlayed);
    connect(engine, &AbstractMp3Play::PlayEnded, this, &PlaybackSession::playEnded);
    connect(engine, &AbstractMp3Play::FileOpened, this, &PlaybackSession::engineOpened);
    connect(engine, &AbstractMp3Play::OpenFailed, this, &PlaybackSession::engineOpenFailed);
}

int PlaybackSession::elapsedSeconds() const {
    return wholeSeconds(m_lastFrame, m_engine->FrameMs());
}

int PlaybackSession::clockSeconds() const {
    return std::max(elapsedSeconds() - 1, 0);
}

void PlaybackSession::setRepeat(bool on) {
    if (on == m_repeat)
        return;
    m_repeat = on;
    emit repeatChanged(on);
}

void PlaybackSession::scheduleOpen() {
    if (!m_openDelay.isActive())
        m_openDelay.start();
}

void PlaybackSession::take(const QString &path) {
    m_currentFile = path;
    stopEngine();
    emit fileChanged(path);
    emit stateChanged();
}

bool PlaybackSession::askAndTake() {
    const std::optional<QString> chosen = m_askForFile ? m_askForFile() : std::nullopt;
    if (!chosen)
        return false;
    take(*chosen);
    m_startedByPlay.clear();
    return true;
}

bool PlaybackSession::play() {
    if (hasFile()) {
        m_startedByPlay = m_currentFile;
        beginOpen(false);
        emit stateChanged();
    } else if (!askAndTake()) {
        return false;
    }
    scheduleOpen();
    emit playRequested();
    return true;
}

bool PlaybackSession::chooseFile() {
    if (!askAndTake())
        return false;
    scheduleOpen();
    return true;
}

void PlaybackSession::takeFileAndPlay(const QString &path) {
    take(path);
    scheduleOpen();
}

void PlaybackSession::startWith(const QString &path) {
    m_currentFile = path;
    emit fileChanged(path);
}

void PlaybackSession::pause() {
    m_engine->Pause();
    emit stateChanged();
}

void PlaybackSession::stop() {
    stopEngine();
    m_startedByPlay.clear();
    m_openDelay.stop();
    emit stateChanged();
}

void PlaybackSession::stopSound() {
    stopEngine();
    emit stateChanged();
}

void PlaybackSession::jumpBack() {
    m_engine->Seek(m_lastFrame - JumpBackFrames);
}

void PlaybackSession::jumpForward() {
    m_engine->Seek(m_lastFrame + JumpForwardFrames);
}

void PlaybackSession::seek(int frame) {
    m_engine->Seek(frame);
}

void PlaybackSession::startAtFullVolume() {
    m_engine->SetVolume(FullVolume, FullVolume);
    m_volumeLeft = m_volumeRight = FullVolume;
    emit volumeAtEnd(true);
}

void PlaybackSession::readBackVolume() {
    m_volumeLeft = m_engine->VolumeLeft();
    m_volumeRight = m_engine->VolumeRight();
}

void PlaybackSession::setVolume(int level) {
    const auto channel = static_cast<short>(level);
    m_engine->SetVolume(channel, channel);
    readBackVolume();
    emit volumeChanged(*m_volumeLeft, *m_volumeRight);
}

// Whether the step reaches an end is decided by the last level read back; the new level
// is the engine's current one moved by the step. Before the volume was first set the step
// goes by the engine's level.
void PlaybackSession::stepVolume(int delta) {
    const bool up = delta > 0;
    const std::optional<int> last = m_volumeRight;
    if (last && (up ? *last > FullVolume - VolumeStep : *last < VolumeStep)) {
        const short end = up ? FullVolume : 0;
        m_engine->SetVolume(end, end);
        readBackVolume();
        emit volumeAtEnd(up);
        return;
    }
    m_engine->SetVolume(static_cast<short>(m_engine->VolumeLeft() + delta),
                        static_cast<short>(m_engine->VolumeRight() + delta));
    readBackVolume();
    emit volumeChanged(*m_volumeLeft, *m_volumeRight);
}

void PlaybackSession::framePlayed(int frame) {
    m_lastFrame = frame;
    emit positionChanged(frame);
}

// The views show the end first; then the file plays again or the engine stops.
void PlaybackSession::playEnded() {
    emit ended(m_repeat);
    if (m_repeat)
        scheduleOpen();
    else
        m_engine->Stop();
    emit stateChanged();
}

void PlaybackSession::stopEngine() {
    m_engine->Stop();
    endOpening();
}

void PlaybackSession::beginOpen(bool forStep) {
    const bool wasOpening = opening();
    m_opening = true;
    m_openingFile = m_currentFile;
    m_stepWaitsForOpen = forStep;
    m_engine->OpenForPlaying(m_currentFile);
    if (!wasOpening)
        emit openingChanged(true);
}

void PlaybackSession::endOpening() {
    if (!opening())
        return;
    m_opening = false;
    m_openingFile.clear();
    m_stepWaitsForOpen = false;
    emit openingChanged(false);
}

void PlaybackSession::engineOpened() {
    if (!opening())
        return;
    const bool forStep = m_stepWaitsForOpen;
    endOpening();
    m_engine->Play();
    if (forStep)
        finishOpenAndPlay();
    else
        emit stateChanged();
}

// A file that Play could not open is opened again by the step, which reports the failure.
void PlaybackSession::engineOpenFailed(const QString &reason) {
    if (!opening())
        return;
    const QString path = m_openingFile;
    const bool forStep = m_stepWaitsForOpen;
    endOpening();
    if (forStep)
        emit openFailed(path, reason);
    else
        m_startedByPlay.clear();
    emit stateChanged();
}

// A file that Play started within the last second plays (or stays paused) from where it
// is; one that Play is still opening finishes the step when it is open. The engine keeps
// its volume across files, so the level the user set holds.
void PlaybackSession::openAndPlay() {
    m_openDelay.stop();
    const bool byPlay = std::exchange(m_startedByPlay, QString()) == m_currentFile;
    if (byPlay && opening()) {
        m_stepWaitsForOpen = true;
        return;
    }
    if (!byPlay || m_engine->State() == PlayState::Stopped) {
        beginOpen(true);
        emit stateChanged();
        return;
    }
    finishOpenAndPlay();
}

void PlaybackSession::finishOpenAndPlay() {
    emit opened();
    emit stateChanged();
}
