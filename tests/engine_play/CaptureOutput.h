#pragma once

#include "engine/NullOutput.h"

#include <memory>

class CapturedSound;

// Plays into nothing at the pace of the clock, as the engine does without a sound
// server, and records into a CapturedSound what was written to each stream, cut on
// closing to what the worker last read as heard: a stream dropped at that point sounds
// exactly that much. One thread only (the engine's worker), like every output.
class CaptureOutput : public NullOutput {
public:
    explicit CaptureOutput(std::shared_ptr<CapturedSound> sound);
    ~CaptureOutput() override;

    bool open(int sampleRate, int channels, bool paused, QString *error) override;
    void close() override;
    bool write(const int16_t *samples, long long frames) override;
    long long heardFrames() override;

private:
    void finish();

    std::shared_ptr<CapturedSound> m_sound;
    bool m_open = false;
    long long m_lastHeard = 0;
};
