#pragma once

#include <array>
#include <chrono>
#include <cstdint>
#include <mutex>

// The peak of what one engine's output sounds at this moment, for a level meter.
// The engine's worker thread records each block of samples it hands to the sound
// server (after the volume) and where playback is heard; any thread may read the
// peak at the position heard now. Every tap alive in the process is listed, so a
// mixer can read the loudest of them without knowing the engines.
class PeakTap {
public:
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
    // Worker: nothing of this engine sounds (paused, stopped, ended).
    void silence();

    // Any thread: the sample of largest magnitude, with its sign, sounding now.
    int16_t peakNow() const;

    static bool anyTap();
    // The loudest peak of all taps, 0 when there is none.
    static int16_t loudestNow();

private:
    static constexpr long long kBlockFrames = 128;
    static constexpr long long kBlocks = 4096;

    mutable std::mutex m_mutex;
    std::array<int16_t, kBlocks> m_blocks{};
    long long m_written = 0;
    long long m_heard = 0;
    std::chrono::steady_clock::time_point m_heardAt;
    bool m_running = false;
    int m_rate = 44100;
};
