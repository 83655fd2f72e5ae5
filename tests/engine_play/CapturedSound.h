#pragma once

#include <mutex>
#include <vector>

// What capturing outputs sounded: for each stream opened, its rate, channels and the
// interleaved samples heard, cut where the stream was closed. Shared between the
// engine's worker thread, which records, and the test's thread, which reads.
class CapturedSound {
public:
    struct Stream {
        int rate = 0;
        int channels = 0;
        std::vector<short> samples;
    };

    void begin(int rate, int channels);
    void append(const short *samples, long long frames);
    // The open stream ends with its first `frames` frames, what had been heard of it.
    void cut(long long frames);
    // The open stream had sounded everything written to it when more came.
    void noteUnderrun();

    std::vector<Stream> streams() const;
    // Every stream's samples, one after another.
    std::vector<short> joined() const;
    // Frames written to the stream opened last.
    long long framesInLastStream() const;
    int underruns() const;

private:
    mutable std::mutex m_mutex;
    std::vector<Stream> m_streams;
    int m_underruns = 0;
};
