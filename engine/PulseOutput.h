#pragma once

#include "engine/AudioOutput.h"

#include <chrono>

struct pa_stream;
struct pa_operation;
class PulseConnection;

// A playback stream on the PulseAudio server, written from one thread (the engine's
// worker); the connection's event thread only runs the stream's callbacks. The
// connection must outlive the output.
class PulseOutput : public AudioOutput {
public:
    explicit PulseOutput(PulseConnection &connection);
    ~PulseOutput() override;

    bool open(int sampleRate, int channels, bool paused, QString *error) override;
    void close() override;
    long long writableFrames() override;
    long long bufferFrames() override;
    bool write(const int16_t *samples, long long frames) override;
    void setPaused(bool paused) override;
    void setVolume(float left, float right) override;
    void playNow() override;
    void drain() override;
    bool drained() override;
    long long heardFrames() override;
    bool failed() override;

private:
    bool streamGood() const;
    // Needs the connection's lock.
    void sendVolume();

    PulseConnection &m_connection;
    pa_stream *m_stream = nullptr;
    pa_operation *m_drain = nullptr;
    int m_rate = 44100;
    int m_frameBytes = 4;
    int m_channels = 2;
    long long m_bufferFrames = 0;
    float m_volume[2] = {1.0f, 1.0f};
    long long m_written = 0;
    // Frames heard when the stream started or last resumed, and when that was.
    struct {
        long long frames = 0;
        std::chrono::steady_clock::time_point at;
    } m_resumed;
    long long m_heard = 0;
};
