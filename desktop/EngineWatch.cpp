/*
 * Wraps another player engine, forwards its signals and adds changed() after each call or event
 * that can alter what a view shows. It also tracks which file is open and which one is queued
 * next. m_openPath follows OpenFile without an output, OpenForPlaying and NextStarted.
 * m_queuedPath holds a QueueNext path until that path starts or fails, or until a new open or Stop
 * clears it.
 */
#include "desktop/EngineWatch.h"

#include <utility>

EngineWatch::EngineWatch(std::unique_ptr<AbstractMp3Play> inner, QObject *parent)
    : AbstractMp3Play(parent), m_inner(std::move(inner)) {
    connect(m_inner.get(), &AbstractMp3Play::FramePlayed, this, &AbstractMp3Play::FramePlayed);
    connect(m_inner.get(), &AbstractMp3Play::Error, this, &AbstractMp3Play::Error);
    connect(m_inner.get(), &AbstractMp3Play::PlayEnded, this, [this] {
        emit PlayEnded();
        emit changed();
    });
    connect(m_inner.get(), &AbstractMp3Play::FileOpened, this, [this] {
        emit FileOpened();
        emit changed();
    });
    connect(m_inner.get(), &AbstractMp3Play::OpenFailed, this, [this](const QString &message) {
        emit OpenFailed(message);
        emit changed();
    });
    // The path changes before anyone hears of the new track, so that a listener of
    // NextStarted reads the new file's path.
    connect(m_inner.get(), &AbstractMp3Play::NextStarted, this, [this] {
        m_openPath = std::exchange(m_queuedPath, QString());
        emit NextStarted();
        emit changed();
    });
    connect(m_inner.get(), &AbstractMp3Play::NextFailed, this,
            [this](const QString &path, const QString &message) {
                // Only a failure of the path still queued clears it, so a late failure for an
                // earlier path leaves a newer queued path in place.
                if (path == m_queuedPath)
                    m_queuedPath.clear();
                emit NextFailed(path, message);
            });
}

EngineWatch::~EngineWatch() {
    // m_inner outlives this body, so disconnecting first keeps its signals from reaching this
    // object's lambdas while it is being destroyed.
    m_inner->disconnect(this);
}

short EngineWatch::OpenFile(const QString &path, const QString &output) {
    const short result = m_inner->OpenFile(path, output);
    // With an output path the engine converts to a file rather than playing, so the open path is
    // left as it was.
    if (output.isEmpty())
        m_openPath = path;
    // Opening a file drops any queued next track.
    m_queuedPath.clear();
    emit changed();
    return result;
}

void EngineWatch::OpenForPlaying(const QString &path) {
    m_inner->OpenForPlaying(path);
    m_openPath = path;
    m_queuedPath.clear();
    emit changed();
}

void EngineWatch::QueueNext(const QString &path) {
    m_inner->QueueNext(path);
    // NextStarted later moves this path into m_openPath.
    m_queuedPath = path;
}

short EngineWatch::Play() {
    const short result = m_inner->Play();
    emit changed();
    return result;
}

short EngineWatch::Pause() {
    const short result = m_inner->Pause();
    emit changed();
    return result;
}

short EngineWatch::Stop() {
    const short result = m_inner->Stop();
    m_queuedPath.clear();
    emit changed();
    return result;
}

short EngineWatch::Seek(int frame) {
    const short result = m_inner->Seek(frame);
    // A seek emits seeked() with the frame asked for, not changed().
    emit seeked(frame);
    return result;
}

short EngineWatch::SetVolume(short left, short right) {
    const short result = m_inner->SetVolume(left, right);
    emit changed();
    return result;
}
