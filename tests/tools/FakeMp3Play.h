/*
 * The test double for the player engine, whose public fields a test sets directly and the
 * overridden getters hand back.
 */
#pragma once

#include "engine/AbstractMp3Play.h"

#include <QStringList>

// Answers from its public fields and records each call and property read, in order,
// by name ("TagTitle", "OpenFile(a,b)", "Play").
class FakeMp3Play : public AbstractMp3Play {
    Q_OBJECT
public:
    explicit FakeMp3Play(QStringList *log);

    short OpenFile(const QString &path, const QString &output) override;
    short Play() override;
    short Pause() override;
    short Stop() override;
    short Seek(int frame) override;
    short SetVolume(short left, short right) override;
    // Volume, frame count, frame length and state are fixed values and never noted. Reading them
    // leaves no trace in the log.
    short VolumeLeft() const override { return 100; }
    short VolumeRight() const override { return 100; }
    int TotalFrames() const override { return 0; }
    float FrameMs() const override { return 26.122f; }
    short State() const override { return 2; }

    bool HasTag() const override;
    QString TagArtist() const override;
    QString TagTitle() const override;
    QString TagAlbum() const override;
    QString TagComment() const override;
    short TagYear() const override;
    short TagGenre() const override;
    QString GenreName(short &genre) const override;

    // Channels is also fixed at 0 and unlogged.
    short Channels() const override { return 0; }
    int SampleRate() const override;
    int Bitrate() const override;
    int TotalLength() const override;
    short Layer() const override;
    short MpegVersion() const override;
    short MpegMode() const override;
    bool IsCopyrighted() const override;
    bool IsOriginal() const override;
    bool HasCrc() const override;

    // All four strings start empty, so a fresh fake reports no tag.
    QString artist, title, album, comment;
    short year = 0;
    // With these defaults (-1 for genre, rates, layer, version and mode, 0 for length),
    // tagsNoFileRules expects the properties window to show "No File".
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
    // The method is const so that the const getters can log. It writes through the pointer, so the
    // constructor must be given a non-null list.
    void note(const QString &entry) const { *m_log << entry; }

    // Not owned; the test's list outlives the fake.
    QStringList *m_log;
};
