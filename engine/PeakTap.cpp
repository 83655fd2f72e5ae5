/*
 * Keeps a ring of kBlocks per-block peaks that append fills, indexed by the absolute frame count
 * m_written, and a HeardAnchor that restart, setHeard and silence move. peakAt turns a moment into
 * a heard frame, then takes the loudest block of one reading period before it, limited to what the
 * ring still holds. Each tap enters a process-wide registry when constructed and leaves it when
 * destroyed, under registryMutex. loudestAt holds that same lock while it reads each tap, so no
 * tap can be destroyed in the middle of a reading.
 */
#include "engine/PeakTap.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <vector>

namespace {

std::mutex &registryMutex() {
    static std::mutex mutex;
    return mutex;
}

std::vector<const PeakTap *> &registry() {
    static std::vector<const PeakTap *> taps;
    return taps;
}

int magnitude(int16_t sample) {
    return std::abs(int(sample));
}

int16_t louder(int16_t a, int16_t b) {
    return magnitude(b) > magnitude(a) ? b : a;
}

int16_t scaled(int16_t sample, float gain) {
    // The gain may exceed 1, so the rounded value is clamped to the 16-bit range instead of
    // wrapping.
    return int16_t(std::clamp(std::lrint(float(sample) * gain), -32768L, 32767L));
}

} // namespace

PeakTap::PeakTap() {
    const std::lock_guard lock(registryMutex());
    registry().push_back(this);
}

PeakTap::~PeakTap() {
    const std::lock_guard lock(registryMutex());
    std::erase(registry(), this);
}

void PeakTap::restart(int sampleRate) {
    const std::lock_guard lock(m_mutex);
    m_written = 0;
    m_heard = HeardAnchor{};
    m_heard.rate = std::max(1, sampleRate);
    m_heard.at = Clock::now();
}

void PeakTap::append(const int16_t *samples, long long frames, int channels) {
    const std::lock_guard lock(m_mutex);
    for (long long f = 0; f < frames; ++f, ++m_written) {
        // A slot is cleared when the first frame of its block arrives, so a slot reused after the
        // ring wraps drops its old peak.
        Block &block = m_blocks[size_t((m_written / kBlockFrames) % kBlocks)];
        if (m_written % kBlockFrames == 0)
            block = Block{};
        const int16_t *frame = samples + f * channels;
        block.left = louder(block.left, frame[0]);
        // With mono input, the one channel counts for both sides.
        block.right = louder(block.right, frame[channels > 1 ? 1 : 0]);
    }
    m_heard.limit = m_written;
}

void PeakTap::setHeard(long long frames, bool running) {
    const std::lock_guard lock(m_mutex);
    m_heard.frames = frames;
    m_heard.running = running;
    m_heard.at = Clock::now();
}

void PeakTap::silence() {
    const std::lock_guard lock(m_mutex);
    m_heard.running = false;
    m_heard.frames = m_written;
}

void PeakTap::setGain(float left, float right) {
    const std::lock_guard lock(m_mutex);
    m_gainLeft = left;
    m_gainRight = right;
}

int16_t PeakTap::peakAt(Clock::time_point moment) const {
    const std::lock_guard lock(m_mutex);
    if (!m_heard.running)
        return 0;
    const long long heard = m_heard.framesAt(moment);
    // Blocks further back than kBlocks - 1 may already be overwritten by the current block's slot,
    // so they are left out.
    const long long oldest = std::max(m_written - (kBlocks - 1) * kBlockFrames, 0LL);
    // At 48000 Hz: 48000 * 16000 / 1000000 = 768 frames, which is 24 blocks.
    const long long period = m_heard.rate * kReadingPeriod.count() / 1000000;
    const long long from = std::max(heard - period, oldest);
    Block peak;
    // Blocks are whole, so a reading may include up to one block before from and the block that
    // holds heard.
    for (long long block = from / kBlockFrames; block * kBlockFrames < heard; ++block) {
        const Block &value = m_blocks[size_t(block % kBlocks)];
        peak.left = louder(peak.left, value.left);
        peak.right = louder(peak.right, value.right);
    }
    return louder(scaled(peak.left, m_gainLeft), scaled(peak.right, m_gainRight));
}

bool PeakTap::anyTap() {
    const std::lock_guard lock(registryMutex());
    return !registry().empty();
}

int16_t PeakTap::loudestAt(Clock::time_point moment) {
    const std::lock_guard lock(registryMutex());
    int16_t loudest = 0;
    for (const PeakTap *tap : registry())
        loudest = louder(loudest, tap->peakAt(moment));
    return loudest;
}
