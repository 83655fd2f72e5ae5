#pragma once

#include <cstddef>
#include <vector>

// Measures recorded or decoded samples of one channel.
namespace SignalAnalysis {

// Root mean square of samples [from, to).
double rms(const std::vector<short> &samples, std::size_t from, std::size_t to);
// Frequency in hertz from the rising zero crossings of samples [from, to).
double frequency(const std::vector<short> &samples, std::size_t from, std::size_t to,
                 int sampleRate);
// The longest run of samples whose magnitude stays at or below threshold.
std::size_t longestQuietRun(const std::vector<short> &samples, int threshold);

} // namespace SignalAnalysis
