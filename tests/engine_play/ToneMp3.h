#pragma once

#include <QByteArray>
#include <QString>

// A sine tone encoded to MP3 by LAME, made by the tests themselves.
struct ToneMp3 {
    double seconds = 2.0;
    double frequency = 1000.0;
    // When not 0, the tone changes to this frequency halfway through.
    double secondFrequency = 0.0;
    // Peak amplitude as a share of full scale.
    double amplitude = 0.5;
    // White noise added, as a share of full scale, different in each channel: a signal
    // that keeps the encoder's bit reservoir and every band of the decoder busy.
    double noise = 0.0;
    int sampleRate = 44100;
    // The tone begins this many samples into an endless tone of its first frequency, so
    // that parts cut from one tone join without a seam.
    long long startSample = 0;
    int channels = 2;
    int bitrateKbps = 128;
    // Variable bit rate instead of constant.
    bool vbr = false;
    // Writes LAME's Info/Xing frame (exact length, gapless trimming).
    bool infoFrame = true;
    bool copyright = false;
    bool original = true;
    bool crc = false;

    // Interleaved 16-bit samples of the tone, before encoding.
    QByteArray pcm() const;
    // The MP3 stream; empty when LAME refuses the settings. *audioFrames receives the
    // number of MPEG frames of audio that LAME wrote (without the Info frame).
    QByteArray encode(int *audioFrames = nullptr) const;
    bool writeTo(const QString &path, int *audioFrames = nullptr) const;
};
