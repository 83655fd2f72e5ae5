#pragma once

#include "engine/AbstractMp3Play.h"
#include "engine/AudioOutput.h"
#include "engine/Mp3StreamInfo.h"
#include "engine/Mp3Tags.h"

#include <cstdint>
#include <memory>

class PeakTap;
class QTimer;
class PlaybackWorker;
struct PlaybackEvent;

// The playback and decoding engine: libmpg123 decodes, PulseAudio sounds (silently
// at the pace of the clock when no sound server answers), TagLib reads the tags and
// libsndfile writes WAV files. Threads: every method is called on the thread that
// owns the object; the decoding and the output run on a worker thread of this engine,
// started by the first open. OpenForPlaying opens on that worker. The worker's events reach the
// owner's thread as queued calls; one that belongs to an earlier file or stop (or, for FramePlayed,
// an earlier seek) is dropped. While a file plays, the owner's thread reads the heard position from
// the worker when a whole second of it is complete and at least four times a second between, and
// raises FramePlayed when the frame changed; a seek and the end raise it at once. A file queued to
// follow is opened on a thread of its own (see FileOpener) and handed to the worker, which writes
// it into the same output stream behind the current file's last sample when rate and channels
// match, and reports NextStarted when the output's heard position (the sound server's stream time,
// latency included) passes the first of its samples.
class Mp3Play : public AbstractMp3Play {
    Q_OBJECT
public:
    explicit Mp3Play(QObject *parent = nullptr);
    // Plays into the outputs made by `outputs` instead of the sound server.
    explicit Mp3Play(AudioOutputFactory outputs, QObject *parent = nullptr);
    ~Mp3Play() override;

    short OpenFile(const QString &path, const QString &output) override;
    void OpenForPlaying(const QString &path) override;
    void QueueNext(const QString &path) override;
    QString ErrorText() const override { return m_openError; }
    short Play() override;
    short Pause() override;
    short Stop() override;
    short Seek(int frame) override;
    short SetVolume(short left, short right) override;
    short VolumeLeft() const override { return m_volumeLeft; }
    short VolumeRight() const override { return m_volumeRight; }

    int TotalFrames() const override;
    float FrameMs() const override;
    PlayState State() const override { return m_state; }

    bool HasTag() const override { return m_tags.hasTag; }
    QString TagArtist() const override { return m_tags.artist; }
    QString TagTitle() const override { return m_tags.title; }
    QString TagAlbum() const override { return m_tags.album; }
    QString TagComment() const override { return m_tags.comment; }
    QByteArray TagPicture() const override { return m_tags.picture; }
    QString TagPictureMimeType() const override { return m_tags.pictureMimeType; }
    short TagYear() const override { return short(m_tags.year); }
    short TagGenre() const override { return short(m_tags.genre); }
    QString GenreName(short &genre) const override;

    short Channels() const override;
    int SampleRate() const override;
    int Bitrate() const override;
    int TotalLength() const override;
    short Layer() const override;
    short MpegVersion() const override;
    short MpegMode() const override;
    bool IsCopyrighted() const override;
    bool IsOriginal() const override;
    bool HasCrc() const override;
    bool SoundServerAnswers() const override;

private:
    PlaybackWorker &worker();
    // A new file replaces the current one: earlier events and opens are dropped, nothing
    // is open and nothing plays.
    void startOver(const QString &output);
    void deliver(const PlaybackEvent &event);
    void applyVolume();
    void framePlayed(int frame);
    void pollPosition();

    AudioOutputFactory m_outputs;
    std::unique_ptr<PeakTap> m_tap;
    std::unique_ptr<PlaybackWorker> m_worker;
    std::uint64_t m_epoch = 0;
    std::uint64_t m_seekSerial = 0;
    // Files queued so far, and the files that took over since the last open.
    std::uint64_t m_nextSerial = 0;
    std::uint64_t m_track = 0;
    QString m_nextPath;
    int m_lastFrame = -1;
    QTimer *m_poll = nullptr;
    PlayState m_state = PlayState::Stopped;
    short m_volumeLeft = 100;
    short m_volumeRight = 100;
    bool m_open = false;
    QString m_output;
    QString m_openError;
    Mp3StreamInfo m_info;
    Mp3Tags m_tags;
    int m_bitrate = -1;
};
