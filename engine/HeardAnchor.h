#pragma once

#include <algorithm>
#include <chrono>

// Where playback of one output stream is heard, as a line through one measured point:
// `frames` had been heard at `at`, and from there the count grows at `rate` frames a
// second while `running`, never past the `limit` of frames written. A plain value;
// whoever shares it guards it.
struct HeardAnchor {
    using Clock = std::chrono::steady_clock;

    long long frames = 0;
    long long limit = 0;
    Clock::time_point at;
    int rate = 44100;
    bool running = false;

    // Frames heard at the given moment, also one before the measured point.
    long long framesAt(Clock::time_point moment) const {
        if (!running)
            return frames;
        const auto elapsed = std::chrono::duration_cast<std::chrono::microseconds>(moment - at);
        return std::clamp(frames + elapsed.count() * rate / 1000000, 0LL, std::max(frames, limit));
    }
};
