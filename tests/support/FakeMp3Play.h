#pragma once

#include "engine/AbstractMp3Play.h"

#include <QStringList>

// An engine for window tests. It answers from its public fields and records each call and
// each read of the state, tags and stream facts, in order, by name ("OpenFile(a,b)",
// "Play", "State", "TagTitle"). Pause toggles between playing and paused only while
// something plays or is paused, as the real engine does. OpenForPlaying only records the
// open; the test delivers its result with finishOpen(), and OpenFile or Stop call it off.
// QueueNext records the file to follow; the test makes it start with startNext() or fail
// with failNext(), and OpenFile, OpenForPlaying, Stop or an empty path drop it.
class FakeMp3Play : public AbstractMp3Play {
    Q_OBJECT
public:
    explicit FakeMp3Play(QStringList *log);

    short OpenFile(const QString &path, const QString &output) override;
    void OpenForPlaying(const QString &path) override;
    // Whether an OpenForPlaying waits for its result.
    bool opening() const { return m_opening; }
    // Delivers the waiting open's result: FileOpened, or OpenFailed with openError when
    // that is set. Does nothing when no open waits.
    void finishOpen();
    void QueueNext(const QString &path) override;
    // The file queued to follow: empty when none is.
    QString queuedNext() const { return m_queuedNext; }
    // NextStarted for the queued file, which then plays; nothing when none is queued.
    void startNext();
    // NextFailed for the queued file with this message; nothing when none is queued.
    void failNext(const QString &message);
    QString ErrorText() const override { return openError; }
    short Play() override;
    short Pause() override;
    short Stop() override;
    short Seek(int frame) override;
    short SetVolume(short left, short right) override;
    short VolumeLeft() const override { return volumeLeft; }
    short VolumeRight() const override { return volumeRight; }
    int TotalFrames() const override { return totalFrames; }
    float FrameMs() const override { return frameMs; }
    PlayState State() const override;

    bool HasTag() const override;
    QString TagArtist() const override;
    QString TagTitle() const override;
    QString TagAlbum() const override;
    QString TagComment() const override;
    QByteArray TagPicture() const override { return picture; }
    QString TagPictureMimeType() const override { return pictureMimeType; }
    short TagYear() const override;
    short TagGenre() const override;
    QString GenreName(short &genre) const override;

    short Channels() const override { return channels; }
    int SampleRate() const override;
    int Bitrate() const override;
    int TotalLength() const override;
    short Layer() const override;
    short MpegVersion() const override;
    short MpegMode() const override;
    bool IsCopyrighted() const override;
    bool IsOriginal() const override;
    bool HasCrc() const override;

    // Whether reads of the tags and stream facts are recorded too.
    bool recordsInfoReads = true;
    // A non-empty openError makes OpenFile fail with that text, and Play then fails too.
    QString openError;
    PlayState state = PlayState::Stopped;
    // What State reports after Pause while nothing plays or is paused.
    PlayState stateAfterIdlePause = PlayState::Stopped;
    int totalFrames = 9000;
    float frameMs = 26.122449f;
    // The volume keeps to 0..100 as the real engine's does; an engine that keeps its
    // volume refuses every level it is given.
    short volumeLeft = 100, volumeRight = 100;
    bool keepsVolume = false;
    // A file has a tag when it has a title, or when tagged says so.
    bool tagged = false;
    short channels = 0;
    QString artist, title, album, comment;
    QByteArray picture;
    QString pictureMimeType;
    short year = 0;
    short genre = -1;
    int sampleRate = -1;
    int bitrate = -1;
    int totalLength = 0;
    short layer = -1;
    short mpegVersion = -1;
    short mpegMode = -1;
    bool copyrighted = false;
    bool original = false;
    bool crc = false;

private:
    void note(const QString &entry) const { *m_log << entry; }
    void noteRead(const QString &entry) const {
        if (recordsInfoReads)
            note(entry);
    }

    QStringList *m_log;
    bool m_opening = false;
    QString m_queuedNext;
};
