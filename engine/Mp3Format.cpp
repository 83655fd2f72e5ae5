/*
 * Snaps encoder settings to a legal MPEG layer III combination. The bit rate is snapped first, to
 * the nearest entry of either bit rate table. The sample rate is then snapped among the rates of
 * each table that lists that bit rate. A bit rate found in both tables, such as 128, allows all
 * nine rates.
 */
#include "engine/Mp3Format.h"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <span>

namespace {

// Layer III bit rates in kbps: MPEG-1 (32, 44.1, 48 kHz) and the low-sampling-frequency
// table that MPEG-2 (16, 22.05, 24 kHz) and MPEG-2.5 (8, 11.025, 12 kHz) share.
constexpr std::array mpeg1Kbps{32, 40, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320};
constexpr std::array lsfKbps{8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 144, 160};
constexpr std::array mpeg1Rates{32000, 44100, 48000};
constexpr std::array lsfRates{8000, 11025, 12000, 16000, 22050, 24000};

constexpr int defaultBitrate = 128000;

bool contains(std::span<const int> values, int value) {
    return std::find(values.begin(), values.end(), value) != values.end();
}

// On a tie the higher value wins, so that snapping never loses quality needlessly.
int nearest(std::span<const int> values, int wanted) {
    // front() needs a non-empty span; both callers always pass at least three values.
    int best = values.front();
    for (int v : values) {
        const long distance = std::labs(long(v) - wanted);
        const long bestDistance = std::labs(long(best) - wanted);
        if (distance < bestDistance || (distance == bestDistance && v > best))
            best = v;
    }
    return best;
}

int nearestKbps(int bitsPerSecond) {
    std::array<int, mpeg1Kbps.size() + lsfKbps.size()> all{};
    std::copy(mpeg1Kbps.begin(), mpeg1Kbps.end(), all.begin());
    std::copy(lsfKbps.begin(), lsfKbps.end(), all.begin() + mpeg1Kbps.size());
    // Rounds to whole kbps in 64 bits, so values near INT_MAX do not overflow. For example, 136000
    // gives 136, which is 8 from both 128 and 144, so the tie goes to 144.
    return nearest(all, int((static_cast<long long>(bitsPerSecond) + 500) / 1000));
}

// kbps always comes from nearestKbps and so is in at least one table. At 144 kbps, found only in
// the low-rate table, a wanted 44100 snaps to 24000; at 320, found only in MPEG-1, a wanted 22050
// snaps to 32000.
int nearestRate(int hertz, int kbps) {
    std::array<int, mpeg1Rates.size() + lsfRates.size()> legal{};
    auto end = legal.begin();
    if (contains(mpeg1Kbps, kbps))
        end = std::copy(mpeg1Rates.begin(), mpeg1Rates.end(), end);
    if (contains(lsfKbps, kbps))
        end = std::copy(lsfRates.begin(), lsfRates.end(), end);
    return nearest(std::span<const int>(legal.begin(), end), hertz);
}

} // namespace

Mp3Format Mp3Format::resolve(int inputRate, int inputChannels, int outSampleRate, int outBitrate,
                             bool downsample, bool downmix) {
    Mp3Format format;
    format.kbps = nearestKbps(outBitrate > 0 ? outBitrate : defaultBitrate);
    int wanted = outSampleRate > 0 ? outSampleRate : inputRate;
    // Integer halving: 11025 becomes 5512, which then snaps to 8000 or 32000 depending on the bit
    // rate.
    if (downsample)
        wanted /= 2;
    format.sampleRate = nearestRate(wanted, format.kbps);
    // Any channel count outside 1..2 is clamped into it.
    format.channels = downmix ? 1 : std::clamp(inputChannels, 1, 2);
    return format;
}
