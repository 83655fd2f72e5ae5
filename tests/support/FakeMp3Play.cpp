/*
 * Stands in for the playback engine, answering from the public fields the test fills in and
 * appending each call's name and arguments to the test's log. Reads of tags and stream facts are
 * logged only while recordsInfoReads is set, but State is logged every time. Opening with
 * OpenForPlaying and starting the queued next file each take two steps: the call only records and
 * arms m_opening or m_queuedNext, and the test later fires finishOpen, startNext or failNext to
 * emit the signal. OpenFile and Stop clear both pending steps and OpenForPlaying clears the queued
 * file, so a late delivery then emits nothing.
 */
#include "tests/support/FakeMp3Play.h"

#include <algorithm>
#include <utility>

FakeMp3Play::FakeMp3Play(QStringList *log) : m_log(log) {}

short FakeMp3Play::OpenFile(const QString &path, const QString &output) {
    note(QStringLiteral("OpenFile(%1,%2)").arg(path, output));
    // A synchronous open calls off a waiting OpenForPlaying and a queued next file, so a later
    // finishOpen or startNext emits nothing.
    m_opening = false;
    m_queuedNext.clear();
    // With openError empty this returns 0 and leaves state as it was; otherwise state drops to
    // Stopped and 1 is returned.
    if (openError.isEmpty())
        return 0;
    state = PlayState::Stopped;
    return 1;
}

void FakeMp3Play::OpenForPlaying(const QString &path) {
    note(QStringLiteral("OpenForPlaying(%1)").arg(path));
    // Stopped at once, so State reports stopped for as long as the open waits for finishOpen.
    state = PlayState::Stopped;
    m_opening = true;
    m_queuedNext.clear();
}

void FakeMp3Play::finishOpen() {
    // std::exchange reads and clears the flag in one step, so a second finishOpen for the same
    // open emits nothing.
    if (!std::exchange(m_opening, false))
        return;
    if (openError.isEmpty())
        emit FileOpened();
    else
        emit OpenFailed(openError);
}

void FakeMp3Play::QueueNext(const QString &path) {
    note(QStringLiteral("QueueNext(%1)").arg(path));
    m_queuedNext = path;
}

void FakeMp3Play::startNext() {
    // An empty path counts as nothing queued, so QueueNext with an empty path makes startNext a
    // no-op.
    if (m_queuedNext.isEmpty())
        return;
    m_queuedNext.clear();
    state = PlayState::Playing;
    emit NextStarted();
}

void FakeMp3Play::failNext(const QString &message) {
    // The path is taken and the queue cleared before emitting, so NextFailed carries the queued
    // path and a repeated call emits nothing.
    const QString path = std::exchange(m_queuedNext, QString());
    if (!path.isEmpty())
        emit NextFailed(path, message);
}

short FakeMp3Play::Play() {
    note(QStringLiteral("Play"));
    // Play fails with 1 whenever openError is set, leaving state unchanged.
    if (!openError.isEmpty())
        return 1;
    state = PlayState::Playing;
    return 0;
}

short FakeMp3Play::Pause() {
    note(QStringLiteral("Pause"));
    // Only Playing and Paused toggle into each other; from Stopped or any other state the result
    // is stateAfterIdlePause, which by default keeps an idle engine stopped.
    if (state == PlayState::Playing || state == PlayState::Paused)
        state = state == PlayState::Playing ? PlayState::Paused : PlayState::Playing;
    else
        state = stateAfterIdlePause;
    return 0;
}

short FakeMp3Play::Stop() {
    note(QStringLiteral("Stop"));
    state = PlayState::Stopped;
    m_opening = false;
    m_queuedNext.clear();
    return 0;
}

short FakeMp3Play::Seek(int frame) {
    note(QStringLiteral("Seek(%1)").arg(frame));
    return 0;
}

short FakeMp3Play::SetVolume(short left, short right) {
    note(QStringLiteral("SetVolume(%1,%2)").arg(left).arg(right));
    // With keepsVolume set the levels stay as they were, though the call is still logged and
    // returns 0. Otherwise each side is clamped to 0..100: 150 becomes 100 and -5 becomes 0.
    if (!keepsVolume) {
        volumeLeft = std::clamp<short>(left, 0, 100);
        volumeRight = std::clamp<short>(right, 0, 100);
    }
    return 0;
}

PlayState FakeMp3Play::State() const {
    // Logged through note rather than noteRead, so state reads stay in the log even when
    // recordsInfoReads is off.
    note(QStringLiteral("State"));
    return state;
}

bool FakeMp3Play::HasTag() const {
    noteRead(QStringLiteral("HasTag"));
    // A non-empty title makes HasTag true even while tagged is false.
    return tagged || !title.isEmpty();
}

QString FakeMp3Play::TagArtist() const {
    noteRead(QStringLiteral("TagArtist"));
    return artist;
}

QString FakeMp3Play::TagTitle() const {
    noteRead(QStringLiteral("TagTitle"));
    return title;
}

QString FakeMp3Play::TagAlbum() const {
    noteRead(QStringLiteral("TagAlbum"));
    return album;
}

QString FakeMp3Play::TagComment() const {
    noteRead(QStringLiteral("TagComment"));
    return comment;
}

short FakeMp3Play::TagYear() const {
    noteRead(QStringLiteral("TagYear"));
    return year;
}

short FakeMp3Play::TagGenre() const {
    noteRead(QStringLiteral("TagGenre"));
    return genre;
}

QString FakeMp3Play::GenreName(short &number) const {
    noteRead(QStringLiteral("GenreName(%1)").arg(number));
    // Only genre 17 has a name here; every other number gives an empty string.
    return number == 17 ? QStringLiteral("Rock") : QString();
}

int FakeMp3Play::SampleRate() const {
    noteRead(QStringLiteral("SampleRate"));
    return sampleRate;
}

int FakeMp3Play::Bitrate() const {
    noteRead(QStringLiteral("Bitrate"));
    return bitrate;
}

int FakeMp3Play::TotalLength() const {
    noteRead(QStringLiteral("TotalLength"));
    return totalLength;
}

short FakeMp3Play::Layer() const {
    noteRead(QStringLiteral("Layer"));
    return layer;
}

short FakeMp3Play::MpegVersion() const {
    noteRead(QStringLiteral("MpegVersion"));
    return mpegVersion;
}

short FakeMp3Play::MpegMode() const {
    noteRead(QStringLiteral("MpegMode"));
    return mpegMode;
}

bool FakeMp3Play::IsCopyrighted() const {
    noteRead(QStringLiteral("IsCopyrighted"));
    return copyrighted;
}

bool FakeMp3Play::IsOriginal() const {
    noteRead(QStringLiteral("IsOriginal"));
    return original;
}

bool FakeMp3Play::HasCrc() const {
    noteRead(QStringLiteral("HasCrc"));
    return crc;
}
