#pragma once

#include "engine/AbstractMp3Play.h"

#include <memory>

// An engine that passes every call to the engine inside it and tells listeners outside the
// windows (the desktop's media controls) when what they show may have changed, whichever
// window or button made the call. It owns the inner engine and relays its events as its
// own. changed() follows OpenFile, OpenForPlaying, Play, Pause, Stop, SetVolume and a
// delivered FileOpened, OpenFailed, PlayEnded or NextStarted; seeked() follows Seek with the
// frame asked for.
// Nothing is polled: a listener reads the engine when told. User-interface thread only, like the
// engine.
class EngineWatch : public AbstractMp3Play {
    Q_OBJECT
public:
    explicit EngineWatch(std::unique_ptr<AbstractMp3Play> inner, QObject *parent = nullptr);
    ~EngineWatch() override;

    // The path of the file opened to be played last, or of the queued file once it is
    // heard; empty before the first.
    QString openPath() const { return m_openPath; }

    short OpenFile(const QString &path, const QString &output) override;
    void OpenForPlaying(const QString &path) override;
    void QueueNext(const QString &path) override;
    QString ErrorText() const override { return m_inner->ErrorText(); }
    short Play() override;
    short Pause() override;
    short Stop() override;
    short Seek(int frame) override;
    short SetVolume(short left, short right) override;
    short VolumeLeft() const override { return m_inner->VolumeLeft(); }
    short VolumeRight() const override { return m_inner->VolumeRight(); }

    int TotalFrames() const override { return m_inner->TotalFrames(); }
    float FrameMs() const override { return m_inner->FrameMs(); }
    PlayState State() const override { return m_inner->State(); }

    bool HasTag() const override { return m_inner->HasTag(); }
    QString TagArtist() const override { return m_inner->TagArtist(); }
    QString TagTitle() const override { return m_inner->TagTitle(); }
    QString TagAlbum() const override { return m_inner->TagAlbum(); }
    QString TagComment() const override { return m_inner->TagComment(); }
    QByteArray TagPicture() const override { return m_inner->TagPicture(); }
    QString TagPictureMimeType() const override { return m_inner->TagPictureMimeType(); }
    short TagYear() const override { return m_inner->TagYear(); }
    short TagGenre() const override { return m_inner->TagGenre(); }
    QString GenreName(short &genre) const override { return m_inner->GenreName(genre); }

    short Channels() const override { return m_inner->Channels(); }
    int SampleRate() const override { return m_inner->SampleRate(); }
    int Bitrate() const override { return m_inner->Bitrate(); }
    int TotalLength() const override { return m_inner->TotalLength(); }
    short Layer() const override { return m_inner->Layer(); }
    short MpegVersion() const override { return m_inner->MpegVersion(); }
    short MpegMode() const override { return m_inner->MpegMode(); }
    bool IsCopyrighted() const override { return m_inner->IsCopyrighted(); }
    bool IsOriginal() const override { return m_inner->IsOriginal(); }
    bool HasCrc() const override { return m_inner->HasCrc(); }
    bool SoundServerAnswers() const override { return m_inner->SoundServerAnswers(); }

signals:
    void changed();
    void seeked(int frame);

private:
    std::unique_ptr<AbstractMp3Play> m_inner;
    QString m_openPath;
    // What QueueNext asked for last, until it is heard or dropped.
    QString m_queuedPath;
};
