/*
 * Stands in for the playback engine in window tests: every transport and volume call appends one
 * line with its arguments to a list the test owns, and the reader methods return the public fields
 * below, so a test sets fields, drives the window and compares the log. No file is read, and the
 * stream figures are fixed.
 */
#pragma once

#include "engine/AbstractMp3Play.h"

#include <QStringList>
#include <algorithm>

// An engine whose stream, tag and volume the test sets, and which records the transport
// and volume operations the windows call, in order. The volume keeps to 0..100 as the
// real engine does; with keepVolume set it ignores SetVolume, as an engine that refuses
// a level would.
class ScriptedMp3Play : public AbstractMp3Play {
public:
    // The log is not owned, so the list must outlive this object.
    explicit ScriptedMp3Play(QStringList *log) : m_log(log) {}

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
        // Pause swaps 1 and 0; from 2, the value that Stop and construction give, it also gives 1.
        state = state == 1 ? 0 : 1;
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
        if (!keepVolume) {
            // Each side is clamped on its own, so SetVolume(105,105) is logged as called but reads
            // back 100.
            volumeLeft = std::clamp<short>(left, 0, 100);
            volumeRight = std::clamp<short>(right, 0, 100);
        }
        return 0;
    }
    short VolumeLeft() const override { return volumeLeft; }
    short VolumeRight() const override { return volumeRight; }
    // 9000 frames of 26.122449 ms make about 235102 ms, in line with the 235 that TotalLength
    // returns.
    int TotalFrames() const override { return 9000; }
    float FrameMs() const override { return 26.122449f; }
    short State() const override { return state; }
    bool HasTag() const override { return hasTag; }
    QString TagArtist() const override { return artist; }
    QString TagTitle() const override { return title; }
    QString TagAlbum() const override { return {}; }
    QString TagComment() const override { return {}; }
    short TagYear() const override { return 0; }
    short TagGenre() const override { return 0; }
    QString GenreName(short &) const override { return {}; }
    short Channels() const override { return channels; }
    int SampleRate() const override { return sampleRate; }
    int Bitrate() const override { return bitrate; }
    int TotalLength() const override { return 235; }
    short Layer() const override { return 3; }
    short MpegVersion() const override { return 1; }
    short MpegMode() const override { return 0; }
    bool IsCopyrighted() const override { return false; }
    bool IsOriginal() const override { return false; }
    bool HasCrc() const override { return false; }

    short state = 2;
    short volumeLeft = 100;
    short volumeRight = 100;
    bool keepVolume = false;
    bool hasTag = false;
    QString artist;
    QString title;
    short channels = 0;
    int sampleRate = 44;
    int bitrate = 128;

private:
    QStringList *m_log;
};
