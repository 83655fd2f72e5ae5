#pragma once

#include <QString>

#include <vector>

// Test fixtures for the engines: tone WAV files written with libsndfile and MP3
// streams read back with libmpg123, measured for length, pitch and level.
namespace AudioFixture {

// Seconds of a sine of hertz at amplitude (0..1 of full scale) in every channel,
// interleaved.
std::vector<double> tone(int rate, int channels, double seconds, double hertz,
                         double amplitude = 0.5);

// Writes interleaved samples (+-1.0 full scale, written unclipped) as a WAV file of the
// libsndfile subtype given (SF_FORMAT_PCM_16, SF_FORMAT_FLOAT, ...). Returns the number
// of frames written, or -1.
long long writeWav(const QString &path, int subtype, int rate, int channels,
                   const std::vector<double> &samples);

// writeWav of a tone.
long long writeTone(const QString &path, int subtype, int rate, int channels, double seconds,
                    double hertz, double amplitude = 0.5);

struct Pcm {
    int rate = 0;
    int channels = 0;
    std::vector<float> samples; // interleaved, +-1.0 full scale
    long long frames() const {
        return channels ? static_cast<long long>(samples.size()) / channels : 0;
    }
};

struct Mp3Stream {
    bool ok = false;
    int kbps = 0;
    int mpegVersion = 0; // 1, 2, or 3 for MPEG-2.5
    bool vbr = false;
    long long mp3Frames = 0;
    Pcm pcm; // decoded with gapless trimming
};

Mp3Stream decodeMp3(const QString &path);
Pcm readWav(const QString &path);

// Frequency of the first channel from its zero crossings, and its RMS level, over the
// middle half of the signal (away from the encoder's edges).
double pitch(const Pcm &pcm);
double rms(const Pcm &pcm);

} // namespace AudioFixture
