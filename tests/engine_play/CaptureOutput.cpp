#include "tests/engine_play/CaptureOutput.h"

#include "tests/engine_play/CapturedSound.h"

CaptureOutput::CaptureOutput(std::shared_ptr<CapturedSound> sound) : m_sound(std::move(sound)) {}

CaptureOutput::~CaptureOutput() {
    finish();
}

bool CaptureOutput::open(int sampleRate, int channels, bool paused, QString *error) {
    finish();
    m_sound->begin(sampleRate, channels);
    m_open = true;
    m_lastHeard = 0;
    return NullOutput::open(sampleRate, channels, paused, error);
}

void CaptureOutput::close() {
    finish();
    NullOutput::close();
}

bool CaptureOutput::write(const int16_t *samples, long long frames) {
    if (m_open)
        m_sound->append(samples, frames);
    return NullOutput::write(samples, frames);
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
