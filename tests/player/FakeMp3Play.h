#pragma once

#include "engine/AbstractMp3Play.h"

#include <QStringList>

// An engine that records the operations the windows call, in order, and answers the
// queries from fields the test sets. Pause toggles between playing and paused only
// while something plays or is paused, as the real engine does.
class FakeMp3Play : public AbstractMp3Play {
public:
    // The log is not owned and must outlive the engine.
    explicit FakeMp3Play(QStringList *log) : m_log(log) {}

    short OpenFile(const QString &path, const QString &output) override {
        *m_log << QStringLiteral("OpenFile(%1,%2)").arg(path, output);
        return 0;
    }
    short Play() override {
        *m_log << QStringLiteral("Play");
        state = 1;
        return 0;
    }
    short Pause() override {
        *m_log << QStringLiteral("Pause");
        // Worked example: 1 becomes 0 and 0 becomes 1, while from 2, the starting value, State
        // next reports stateAfterIdlePause.
        if (state == 1 || state == 0)
            state = state == 1 ? 0 : 1;
        else
            state = stateAfterIdlePause;
        return 0;
    }
    short Stop() override {
        *m_log << QStringLiteral("Stop");
        state = 2;
        return 0;
    }
    short Seek(int frame) override {
        *m_log << QStringLiteral("Seek(%1)").arg(frame);
        return 0;
    }
    short SetVolume(short left, short right) override {
        *m_log << QStringLiteral("SetVolume(%1,%2)").arg(left).arg(right);
        return 0;
    }
    short VolumeLeft() const override { return 100; }
    short VolumeRight() const override { return 100; }
    int TotalFrames() const override { return totalFrames; }
    float FrameMs() const override { return frameMs; }
    // A const method may still append through the pointer, so every read of the state shows in the
    // log.
    short State() const override {
        *m_log << QStringLiteral("State");
        return state;
    }
    bool HasTag() const override { return false; }
    QString TagArtist() const override { return {}; }
    QString TagTitle() const override { return {}; }
    QString TagAlbum() const override { return {}; }
    QString TagComment() const override { return {}; }
    short TagYear() const override { return 0; }
    short TagGenre() const override { return 0; }
    QString GenreName(short &) const override { return {}; }
    short Channels() const override { return 0; }
    int SampleRate() const override { return 44; }
    int Bitrate() const override { return 128; }
    int TotalLength() const override { return 0; }
    short Layer() const override { return 3; }
    short MpegVersion() const override { return 1; }
    short MpegMode() const override { return 0; }
    bool IsCopyrighted() const override { return false; }
    bool IsOriginal() const override { return false; }
    bool HasCrc() const override { return false; }

    // Starts at 2, the code Stop sets, so a fresh engine reads as after a stop.
    short state = 2;
    // What State reports after Pause while nothing plays or is paused.
    short stateAfterIdlePause = 2;
    int totalFrames = 9000;
    float frameMs = 26.122449f;

private:
    QStringList *m_log;
};
