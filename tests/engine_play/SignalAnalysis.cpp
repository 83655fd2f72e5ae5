/*
 * Measures one channel of 16-bit samples: the RMS level over a half-open range, the pitch counted
 * from rising zero crossings, and the longest stretch of near-silence. Each function works only on
 * its arguments and keeps no state.
 */
#include "tests/engine_play/SignalAnalysis.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace SignalAnalysis {

double rms(const std::vector<short> &samples, size_t from, size_t to) {
    // to is clamped to the vector's size, so a range past the end measures only the samples that
    // exist. An empty range returns 0 instead of dividing by zero.
    to = std::min(to, samples.size());
    if (from >= to)
        return 0.0;
    double sum = 0.0;
    for (size_t i = from; i < to; ++i)
        sum += double(samples[i]) * samples[i];
    return std::sqrt(sum / double(to - from));
}

double frequency(const std::vector<short> &samples, size_t from, size_t to, int sampleRate) {
    to = std::min(to, samples.size());
    size_t first = 0;
    size_t last = 0;
    int crossings = 0;
    for (size_t i = from + 1; i < to; ++i) {
        if (samples[i - 1] < 0 && samples[i] >= 0) {
            if (crossings == 0)
                first = i;
            last = i;
            ++crossings;
        }
    }
    if (crossings < 2)
        return 0.0;
    // The result counts whole periods between the first and last rising crossing. For example, 11
    // crossings with last - first = 441 at 44100 Hz give 10 × 44100 / 441 = 1000 Hz. Fewer than
    // two crossings give 0.
    return double(crossings - 1) * sampleRate / double(last - first);
}

size_t longestQuietRun(const std::vector<short> &samples, int threshold) {
    size_t longest = 0;
    size_t run = 0;
    for (short sample : samples) {
        // A sample above threshold resets the run, and longest keeps the maximum seen. An
        // all-quiet vector returns its size, and an empty one returns 0.
        run = std::abs(int(sample)) <= threshold ? run + 1 : 0;
        longest = std::max(longest, run);
    }
    return longest;
}

} // namespace SignalAnalysis
