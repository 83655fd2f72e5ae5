#pragma once

#include <QString>
#include <cstdint>
#include <functional>
#include <memory>

// Where the player's samples go: interleaved signed 16-bit frames in one stream at a
// time. Positions count sample frames since the stream was opened. Used by one thread
// only (the engine's worker).
class AudioOutput {
public:
    virtual ~AudioOutput() = default;

    // Opens a fresh stream, dropping the previous one; false with *error on failure.
    virtual bool open(int sampleRate, int channels, bool paused, QString *error) = 0;
    // Drops the stream and whatever of it was not heard.
    virtual void close() = 0;
    // Frames that can be written now without blocking, and the most the output holds.
    virtual long long writableFrames() = 0;
    virtual long long bufferFrames() = 0;
    virtual bool write(const int16_t *samples, long long frames) = 0;
    virtual void setPaused(bool paused) = 0;
    // Linear volume of each channel, applied where it is heard at once; it stays for
    // the streams opened later.
    virtual void setVolume(float left, float right) = 0;
    // Starts playing what was written even when it is less than the output gathers before
    // it starts on its own; drain() does this too.
    virtual void playNow() = 0;
    // Everything written is to be played out; drained() turns true once it was heard.
    virtual void drain() = 0;
    virtual bool drained() = 0;
    // Frames heard so far, output latency taken into account.
    virtual long long heardFrames() = 0;
    // The stream broke (for example the sound server went away).
    virtual bool failed() = 0;
};

// Makes the output a player writes to; called on the thread that will use the output.
using AudioOutputFactory = std::function<std::unique_ptr<AudioOutput>()>;
