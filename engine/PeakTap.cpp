#include "engine/PeakTap.h"

#include <algorithm>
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

// A reading covers a little more than one tick of a meter polling at 60 Hz.
constexpr long long kWindowPerSecond = 50;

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
    m_rate = std::max(1, sampleRate);
    m_written = 0;
    m_heard = 0;
    m_running = false;
    m_heardAt = std::chrono::steady_clock::now();
}

void PeakTap::append(const int16_t *samples, long long frames, int channels) {
    const std::lock_guard lock(m_mutex);
    for (long long f = 0; f < frames; ++f, ++m_written) {
        int16_t &block = m_blocks[size_t((m_written / kBlockFrames) % kBlocks)];
        if (m_written % kBlockFrames == 0)
            block = 0;
        for (int c = 0; c < channels; ++c) {
            const int16_t sample = samples[f * channels + c];
            if (magnitude(sample) > magnitude(block))
                block = sample;
        }
    }
}

void PeakTap::setHeard(long long frames, bool running) {
    const std::lock_guard lock(m_mutex);
    m_heard = frames;
    m_running = running;
    m_heardAt = std::chrono::steady_clock::now();
}

void PeakTap::silence() {
    const std::lock_guard lock(m_mutex);
    m_running = false;
    m_heard = m_written;
}

int16_t PeakTap::peakNow() const {
    const std::lock_guard lock(m_mutex);
    if (!m_running)
        return 0;
    const auto elapsed = std::chrono::steady_clock::now() - m_heardAt;
    const long long sinceUpdate =
        std::chrono::duration_cast<std::chrono::microseconds>(elapsed).count() * m_rate / 1000000;
    const long long heard = std::min(m_written, m_heard + sinceUpdate);
    const long long oldest = std::max(m_written - (kBlocks - 1) * kBlockFrames, 0LL);
    const long long from = std::max(heard - m_rate / kWindowPerSecond, oldest);
    int16_t peak = 0;
    for (long long block = from / kBlockFrames; block * kBlockFrames < heard; ++block) {
        const int16_t value = m_blocks[size_t(block % kBlocks)];
        if (magnitude(value) > magnitude(peak))
            peak = value;
    }
    return peak;
}

bool PeakTap::anyTap() {
    const std::lock_guard lock(registryMutex());
    return !registry().empty();
}

int16_t PeakTap::loudestNow() {
    const std::lock_guard lock(registryMutex());
    int16_t loudest = 0;
    for (const PeakTap *tap : registry()) {
        const int16_t peak = tap->peakNow();
        if (magnitude(peak) > magnitude(loudest))
            loudest = peak;
    }
    return loudest;
}
