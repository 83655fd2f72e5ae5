/*
 * Records everything written to a NullOutput, whose clock sets the pace, into a shared
 * CapturedSound. open starts a new captured stream. write appends each block and notes an underrun
 * when the clock had already heard all that was written. heardFrames keeps its latest reading, so
 * that finish can cut the stream to it on close, on reopening or on destruction.
 */
#include "tests/engine_play/CaptureOutput.h"

#include "tests/engine_play/CapturedSound.h"

CaptureOutput::CaptureOutput(std::shared_ptr<CapturedSound> sound, int bufferMs)
    : m_sound(std::move(sound)), m_bufferMs(bufferMs) {}

CaptureOutput::~CaptureOutput() {
    finish();
}

bool CaptureOutput::open(int sampleRate, int channels, bool paused, QString *error) {
    // Ends any stream still open before begin adds a new one, so each open gets its own Stream.
    finish();
    m_sound->begin(sampleRate, channels);
    m_open = true;
    m_paused = paused;
    m_rate = sampleRate;
    m_written = 0;
    m_lastHeard = 0;
    return NullOutput::open(sampleRate, channels, paused, error);
}

void CaptureOutput::close() {
    finish();
    NullOutput::close();
}

bool CaptureOutput::write(const int16_t *samples, long long frames) {
    if (m_open) {
        // The m_written > 0 check keeps a stream's first write from counting as an underrun, since
        // zero written is always already heard.
        if (m_written > 0 && !m_paused && NullOutput::heardFrames() >= m_written)
            m_sound->noteUnderrun();
        m_sound->append(samples, frames);
        m_written += frames;
    }
    return NullOutput::write(samples, frames);
}

long long CaptureOutput::bufferFrames() {
    if (m_bufferMs == 0)
        return NullOutput::bufferFrames();
    // Example: 200 ms at 44100 Hz gives 200 * 44100 / 1000 = 8820 frames; the product is formed in
    // long long.
    return (long long)m_bufferMs * m_rate / 1000;
}

void CaptureOutput::setPaused(bool paused) {
    m_paused = paused;
    NullOutput::setPaused(paused);
}

long long CaptureOutput::heardFrames() {
    m_lastHeard = NullOutput::heardFrames();
    return m_lastHeard;
}

void CaptureOutput::finish() {
    if (!m_open)
        return;
    m_sound->cut(m_lastHeard);
    m_open = false;
}
