#pragma once

#include "engine/HeardAnchor.h"

#include <array>
#include <chrono>
#include <cstdint>
#include <mutex>

// The peak of what one engine's output sounds, for a level meter. The engine's worker
// thread records each block of samples it hands to the sound server (before the volume,
// which the server applies) and where playback is heard; any thread may read the peak
// of the 16 ms heard up to a moment, now or up to a few seconds back. Every tap alive
// in the process is listed, so a mixer can read the loudest of them without knowing
// the engines.
class PeakTap {
public:
    using Clock = std::chrono::steady_clock;
    // What one reading covers: one tick of the level meter.
    static constexpr std::chrono::microseconds kReadingPeriod{16000};

    PeakTap();
    ~PeakTap();
    PeakTap(const PeakTap &) = delete;
    PeakTap &operator=(const PeakTap &) = delete;

    // Worker: a new output stream starts at this rate; nothing of it is heard yet.
    void restart(int sampleRate);
    // Worker: interleaved samples just written, in the order they will sound.
    void append(const int16_t *samples, long long frames, int channels);
    // Worker: frames of the current stream heard so far; running says the clock goes on.
    void setHeard(long long frames, bool running);
    // Worker: nothing of this engine sounds (paused, stopped, ended, no sound server).
    void silence();
    // Any thread: the linear volume the output applies to each channel.
    void setGain(float left, float right);

    // Any thread: the sample of largest magnitude, with its sign and after the volume,
    // of the reading period heard up to the given moment.
    int16_t peakAt(Clock::time_point moment) const;
    int16_t peakNow() const { return peakAt(Clock::now()); }

    static bool anyTap();
    // The loudest peak of all taps at a moment, 0 when there is none.
    static int16_t loudestAt(Clock::time_point moment);
    static int16_t loudestNow() { return loudestAt(Clock::now()); }

private:
    static constexpr long long kBlockFrames = 32;
    // About twenty seconds at 48 kHz: more than the sound server holds ahead.
    static constexpr long long kBlocks = 1 << 15;

    // The peak of each block, per channel, before the volume.
    struct Block {
        int16_t left = 0;
        int16_t right = 0;
    };

    mutable std::mutex m_mutex;
    std::array<Block, kBlocks> m_blocks{};
    long long m_written = 0;
    HeardAnchor m_heard;
    float m_gainLeft = 1.0f;
    float m_gainRight = 1.0f;
};
