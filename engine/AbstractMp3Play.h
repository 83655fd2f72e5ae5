#pragma once

#include <QObject>
#include <QString>

// The playback and decoding engine as the windows see it. Every method is called on
// the thread that owns the object (the user-interface thread); the signals are
// delivered on that thread too, and never carry an event of a file opened earlier
// than the current one. Window tests replace the real engine with a recording fake.
// What the engine is doing. The numbers are the engine's traditional state codes, which
// callers may still compare against.
enum class PlayState : short { Paused = 0, Playing = 1, Stopped = 2 };

class AbstractMp3Play : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    ~AbstractMp3Play() override = default;

    // output "" plays through the sound server; a WAV path makes Play() decode into it.
    // Returns 0 on success, non-zero when the file cannot be opened. It reads the whole
    // file when the stream does not say its own length: the decoder's callers use it.
    virtual short OpenFile(const QString &path, const QString &output) = 0;
    // Opens path to play through the sound server without making the caller wait: what
    // is slow in opening (the length scan, the tags) runs off the caller's thread. Until
    // the result arrives nothing is open (State() is Stopped, the stream facts and tags
    // are those of no file, Play() fails). Then exactly one of FileOpened or OpenFailed
    // follows, later, on the owner's thread, unless a later OpenFile, OpenForPlaying or
    // Stop (or destroying the engine) came first: that gives the open up at once, and
    // it never reports.
    virtual void OpenForPlaying(const QString &path) = 0;
    // path is to follow the file now open without a gap, once its last sample has been
    // played (through the sound server only; a WAV job ignores it). It is opened in the
    // background. When it has started to sound, NextStarted follows and from then on it
    // is the file now open: the stream facts and tags are its own, FramePlayed counts its
    // frames from 0, State() stays Playing, and the file it followed raises no PlayEnded.
    // When it cannot be opened NextFailed follows, and the file now open ends as it would
    // with nothing queued. A later QueueNext replaces the queued file (the same path keeps
    // it) and an empty path drops it; OpenFile, OpenForPlaying and Stop drop it too, while
    // Seek, Pause and Play keep it. A QueueNext that crosses NextStarted on its way
    // queues its file after the one that started. Seek at or past the end moves on to it
    // at once. Without a file open or opening it is ignored. The default plays nothing
    // after the file: the caller hears PlayEnded and opens the next itself.
    virtual void QueueNext(const QString &path) { Q_UNUSED(path); }
    // Why the last open failed, for a person; empty after one that succeeded.
    virtual QString ErrorText() const = 0;
    virtual short Play() = 0;
    virtual short Pause() = 0;
    virtual short Stop() = 0;
    virtual short Seek(int frame) = 0;
    virtual short SetVolume(short left, short right) = 0;
    virtual short VolumeLeft() const = 0;
    virtual short VolumeRight() const = 0;

    virtual int TotalFrames() const = 0;
    virtual float FrameMs() const = 0;
    // Stopped also while nothing is open.
    virtual PlayState State() const = 0;

    virtual bool HasTag() const = 0;
    virtual QString TagArtist() const = 0;
    virtual QString TagTitle() const = 0;
    virtual QString TagAlbum() const = 0;
    virtual QString TagComment() const = 0;
    // The tag's cover picture (the front cover, else the first picture) and its MIME type;
    // empty when the tag has none.
    virtual QByteArray TagPicture() const { return {}; }
    virtual QString TagPictureMimeType() const { return {}; }
    virtual short TagYear() const = 0;
    virtual short TagGenre() const = 0;
    virtual QString GenreName(short &genre) const = 0;

    // 0 for two channels, 1 for mono.
    virtual short Channels() const = 0;
    // kHz and kbps; -1 with no file open.
    virtual int SampleRate() const = 0;
    virtual int Bitrate() const = 0;
    // Whole seconds; 0 with no file open.
    virtual int TotalLength() const = 0;
    virtual short Layer() const = 0;
    virtual short MpegVersion() const = 0;
    virtual short MpegMode() const = 0;
    virtual bool IsCopyrighted() const = 0;
    virtual bool IsOriginal() const = 0;
    virtual bool HasCrc() const = 0;

    // Whether the sound server took the sound last played: false while playing goes on
    // silently, paced by the clock, because no server answers (the engine keeps trying
    // to reach one). Answers at once, without asking the server.
    virtual bool SoundServerAnswers() const { return true; }

signals:
    // The result of OpenForPlaying: the file is open and ready to Play, its facts readable.
    void FileOpened();
    // The result of OpenForPlaying: the file cannot be played; ErrorText() says the same.
    void OpenFailed(const QString &message);
    void FramePlayed(int frame);
    void PlayEnded();
    // The file queued with QueueNext has started to sound and is now the file open.
    void NextStarted();
    // The file queued with QueueNext cannot be played; the message is meant for a person.
    // Not raised for a file that a later QueueNext, open or Stop replaced.
    void NextFailed(const QString &path, const QString &message);
    // A decoding job failed; the message is meant for a person.
    void Error(const QString &message);
};
