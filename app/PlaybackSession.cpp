#include "app/PlaybackSession.h"

#include <QFileInfo>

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
    connect(engine, &AbstractMp3Play::NextStarted, this, &PlaybackSession::nextStarted);
    connect(engine, &AbstractMp3Play::NextFailed, this, &PlaybackSession::nextFailed);
    connect(&m_builder, &PlaylistBuilder::firstAdded, this, &PlaybackSession::firstAdded);
    // Whatever changes which track follows the current one changes what the engine has
    // queued.
    connect(&m_list, &Playlist::changed, this, &PlaybackSession::queueNext);
    connect(&m_list, &Playlist::modesChanged, this, &PlaybackSession::queueNext);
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
    queueNext();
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
    const QStringList chosen = m_askForFile ? m_askForFile() : QStringList();
    if (chosen.isEmpty())
        return false;
    m_builder.cancel();
    m_list.clear();
    build(chosen, 0, FirstEntry::Take);
    m_startedByPlay.clear();
    return true;
}

// Only the newest request's first entry is taken. While add() runs, only the new request
// can report: the builder starts a request within add() only when none is ahead of it.
void PlaybackSession::build(const QStringList &paths, int row, FirstEntry what) {
    m_pendingFirst = what;
    m_waitingForFirst = true;
    m_pendingRequest = 0;
    const quint64 request = m_builder.add(paths, row);
    if (m_waitingForFirst)
        m_pendingRequest = request;
}

void PlaybackSession::firstAdded(quint64 request, quint64 id) {
    if (!m_waitingForFirst || (m_pendingRequest != 0 && request != m_pendingRequest))
        return;
    m_waitingForFirst = false;
    m_pendingRequest = 0;
    m_list.setCurrentRow(m_list.rowOf(id));
    switch (m_pendingFirst) {
    case FirstEntry::Take:
        takeCurrentEntry();
        break;
    case FirstEntry::TakeAndOpen:
        takeCurrentEntry();
        scheduleOpen();
        break;
    case FirstEntry::StartWithAndOpen:
        startWith(m_list.at(m_list.currentRow()).path);
        m_currentId = id;
        scheduleOpen();
        break;
    }
}

void PlaybackSession::takeCurrentEntry() {
    const int row = m_list.currentRow();
    if (row < 0)
        return;
    m_resumeFrame = 0;
    take(m_list.at(row).path);
    m_currentId = m_list.at(row).id;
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
    addAndPlay({path});
}

void PlaybackSession::addAndPlay(const QStringList &paths) {
    build(paths, m_list.size(), FirstEntry::TakeAndOpen);
}

void PlaybackSession::replaceAndPlay(const QStringList &paths) {
    m_builder.cancel();
    m_list.clear();
    build(paths, 0, FirstEntry::TakeAndOpen);
}

void PlaybackSession::startWith(const QString &path) {
    m_currentFile = path;
    m_currentId = 0;
    m_resumeFrame = 0;
    emit fileChanged(path);
}

void PlaybackSession::startWithList(const QStringList &paths) {
    m_builder.cancel();
    m_list.replace({});
    build(paths, 0, FirstEntry::StartWithAndOpen);
}

void PlaybackSession::resumeAt(int frame) {
    const int row = m_list.currentRow();
    if (row < 0)
        return;
    startWith(m_list.at(row).path);
    m_currentId = m_list.at(row).id;
    m_resumeFrame = std::max(0, frame);
}

void PlaybackSession::playRow(int row) {
    if (row >= 0 && row < m_list.size())
        playListRow(row, false);
}

void PlaybackSession::playListRow(int row, bool automatic) {
    m_list.setCurrentRow(row);
    takeCurrentEntry();
    m_startedByPlay.clear();
    openAndPlay();
    m_automaticOpen = automatic;
}

bool PlaybackSession::next() {
    const int row = m_list.nextRow();
    if (row < 0)
        return false;
    playListRow(row, false);
    return true;
}

bool PlaybackSession::previous() {
    if (state() != PlayState::Stopped && elapsedSeconds() >= RestartTrackSeconds) {
        seek(0);
        return true;
    }
    const int row = m_list.previousRow();
    if (row < 0)
        return false;
    playListRow(row, false);
    return true;
}

bool PlaybackSession::playOn() {
    const int row = m_list.nextRow();
    if (row < 0)
        return false;
    playListRow(row, true);
    return true;
}

// The engine opens the next track while the current one opens or plays, so that it follows
// without a gap: a track shorter than the sound server's buffer is written out whole as
// soon as it starts, and the next one must be on its way by then. Repeat plays the current file
// again instead, through the open-and-play step.
void PlaybackSession::queueNext() {
    if (!opening() && m_engine->State() == PlayState::Stopped)
        return;
    const int row = m_repeat ? -1 : m_list.nextRow();
    const quint64 id = row >= 0 ? m_list.at(row).id : 0;
    const QString path = row >= 0 ? m_list.at(row).path : QString();
    if (id == m_queuedId && path == m_queuedPath)
        return;
    m_queuedId = id;
    m_queuedPath = path;
    m_engine->QueueNext(path);
}

void PlaybackSession::forgetQueued() {
    m_queuedId = 0;
    m_queuedPath.clear();
}

// The engine went on to the queued file by itself; it is heard from now on.
void PlaybackSession::nextStarted() {
    const quint64 id = m_queuedId;
    const QString path = m_queuedPath;
    forgetQueued();
    const int row = m_list.rowOf(id);
    if (row >= 0)
        m_list.setCurrentRow(row);
    m_currentFile = path;
    m_currentId = id;
    m_resumeFrame = 0;
    m_lastFrame = 0;
    emit fileChanged(path);
    emit trackChanged();
    emit positionChanged(0);
    queueNext();
}

void PlaybackSession::nextFailed(const QString &path, const QString &) {
    if (path != m_queuedPath)
        return;
    markUnplayable(m_queuedId, path);
    forgetQueued();
    queueNext();
}

void PlaybackSession::markUnplayable(quint64 id, const QString &path) {
    if (id == 0)
        return;
    m_list.setMark(id, QFileInfo::exists(path) ? PlaylistEntry::Mark::Unplayable
                                               : PlaylistEntry::Mark::Missing);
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
    forgetQueued();
    emit ended(m_repeat);
    if (m_repeat)
        scheduleOpen();
    else if (!playOn())
        m_engine->Stop();
    emit stateChanged();
}

void PlaybackSession::stopEngine() {
    m_engine->Stop();
    forgetQueued();
    endOpening();
}

void PlaybackSession::beginOpen(bool forStep) {
    const bool wasOpening = opening();
    m_opening = true;
    m_openingFile = m_currentFile;
    m_stepWaitsForOpen = forStep;
    m_automaticOpen = false;
    forgetQueued();
    m_engine->OpenForPlaying(m_currentFile);
    if (!wasOpening)
        emit openingChanged(true);
    queueNext();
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
    // The position kept across runs is where the restored track starts.
    if (const int resume = std::exchange(m_resumeFrame, 0); resume > 0)
        m_engine->Seek(resume);
    m_engine->Play();
    if (forStep)
        finishOpenAndPlay();
    else
        emit stateChanged();
    queueNext();
}

// A file that Play could not open is opened again by the step, which reports the failure.
void PlaybackSession::engineOpenFailed(const QString &reason) {
    if (!opening())
        return;
    const QString path = m_openingFile;
    const bool forStep = m_stepWaitsForOpen;
    const bool automatic = m_automaticOpen;
    endOpening();
    markUnplayable(m_currentId, path);
    // The list playing on passes over a track it cannot play without a word.
    if (automatic && playOn())
        return;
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
