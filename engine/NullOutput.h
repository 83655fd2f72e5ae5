#pragma once

#include "engine/AudioOutput.h"

#include <chrono>

// Plays into nothing, at the pace of the clock, so that playback without a sound
// server behaves like playback with one. One thread only.
class NullOutput : public AudioOutput {
public:
    bool open(int sampleRate, int channels, bool paused, QString *error) override;
    void close() override;
    long long writableFrames() override;
    long long bufferFrames() override;
    bool write(const int16_t *samples, long long frames) override;
    void setPaused(bool paused) override;
    void setVolume(float, float) override {}
    void playNow() override {}
    void drain() override {}
    bool drained() override;
    long long heardFrames() override;
    bool failed() override { return false; }

private:
    using Clock = std::chrono::steady_clock;
    long long clockFrames() const;

    int m_rate = 44100;
    long long m_written = 0;
    // Frames that had sounded when the clock was last stopped.
    long long m_heardBefore = 0;
    Clock::time_point m_runningSince;
    bool m_paused = false;
    bool m_started = false;
};
