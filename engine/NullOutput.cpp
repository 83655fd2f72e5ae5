/*
 * Counts frames against a steady clock instead of playing them. m_written is what was handed over,
 * clockFrames is m_heardBefore plus what has run since m_runningSince, and heardFrames is the
 * smaller of the two. The clock starts at the first write and stands still while paused;
 * writableFrames lets the writer get at most kBufferMs ahead of it.
 */
#include "engine/NullOutput.h"

#include <algorithm>

namespace {
// As much ahead of the clock as the sound server's buffer would hold.
constexpr long long kBufferMs = 1000;
} // namespace

bool NullOutput::open(int sampleRate, int, bool paused, QString *) {
    m_rate = std::max(1, sampleRate);
    m_written = 0;
    m_heardBefore = 0;
    m_paused = paused;
    m_started = false;
    return true;
}

void NullOutput::close() {
    m_written = 0;
    m_heardBefore = 0;
    m_started = false;
}

long long NullOutput::clockFrames() const {
    if (!m_started || m_paused)
        return m_heardBefore;
    const auto running =
        std::chrono::duration_cast<std::chrono::microseconds>(Clock::now() - m_runningSince);
    // At 44100 Hz, 0.5 s of running adds 500000 * 44100 / 1000000 = 22050 frames.
    return m_heardBefore + running.count() * m_rate / 1000000;
}

long long NullOutput::heardFrames() {
    return std::min(clockFrames(), m_written);
}

long long NullOutput::writableFrames() {
    return std::max(0LL, heardFrames() + bufferFrames() - m_written);
}

long long NullOutput::bufferFrames() {
    return kBufferMs * m_rate / 1000;
}

bool NullOutput::write(const int16_t *, long long frames) {
    if (!m_started) {
        m_started = true;
        m_runningSince = Clock::now();
    } else if (!m_paused && clockFrames() > m_written) {
        // The writer fell behind: the clock resumes from what was written.
        m_heardBefore = m_written;
        m_runningSince = Clock::now();
    }
    m_written += frames;
    return true;
}

void NullOutput::setPaused(bool paused) {
    if (paused == m_paused)
        return;
    if (paused)
        m_heardBefore = heardFrames();
    else
        m_runningSince = Clock::now();
    m_paused = paused;
}

bool NullOutput::drained() {
    return heardFrames() >= m_written;
}
