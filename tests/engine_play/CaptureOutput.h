#pragma once

#include "engine/NullOutput.h"

#include <memory>

class CapturedSound;

// Plays into nothing at the pace of the clock, as the engine does without a sound
// server, and records into a CapturedSound what was written to each stream, cut on
// closing to what the worker last read as heard: a stream dropped at that point sounds
// exactly that much. A write that comes after everything written was heard counts as an
// underrun. One thread only (the engine's worker), like every output.
class CaptureOutput : public NullOutput {
public:
    // bufferMs: how much sound it holds ahead of the clock; 0 for as much as NullOutput.
    explicit CaptureOutput(std::shared_ptr<CapturedSound> sound, int bufferMs = 0);
    ~CaptureOutput() override;

    bool open(int sampleRate, int channels, bool paused, QString *error) override;
    void close() override;
    bool write(const int16_t *samples, long long frames) override;
    long long bufferFrames() override;
    void setPaused(bool paused) override;
    long long heardFrames() override;

private:
    void finish();

    std::shared_ptr<CapturedSound> m_sound;
    int m_bufferMs = 0;
    int m_rate = 0;
    bool m_open = false;
    bool m_paused = false;
    long long m_written = 0;
    long long m_lastHeard = 0;
};
