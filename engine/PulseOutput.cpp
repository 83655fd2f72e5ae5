/*
 * Plays interleaved 16-bit little-endian samples through a playback stream on a shared
 * PulseConnection. open connects the stream with a two-second target buffer and waits under the
 * connection's lock until it is ready. Most later calls take that lock and back off with 0, true
 * or nothing once the stream or the connection is no longer ready. write counts frames sent in
 * m_written, and setPaused records a resume point in m_resumed. heardFrames turns the stream clock
 * into a frame count that never falls, never passes m_written and is bounded by the wall clock
 * since that point. The gains live in m_volume, so a change made while closed applies at the next
 * open.
 */
#include "engine/PulseOutput.h"

#include "engine/PulseConnection.h"

#include <pulse/context.h>
#include <pulse/introspect.h>
#include <pulse/stream.h>
#include <pulse/thread-mainloop.h>
#include <pulse/volume.h>

#include <algorithm>
#include <chrono>

namespace {

// Two seconds of audio on the server let the engine wake twice a second only.
// Pause, seek, stop and volume are still heard at once: the server drops or rescales
// what it holds of the stream, and applies the stream's volume itself.
constexpr pa_usec_t kBufferUsec = 2000000;
// How long open waits for the new stream to become ready.
constexpr int kOpenTimeoutMs = 3000;

// Channels past the second all take the right gain through min(c, 1). With four channels the gains
// run left, right, right, right, and a mono stream takes the left gain only.
pa_cvolume channelVolumes(const float (&gains)[2], int channels) {
    pa_cvolume volume;
    pa_cvolume_init(&volume);
    volume.channels = uint8_t(channels);
    for (int c = 0; c < channels; ++c)
        volume.values[c] = pa_sw_volume_from_linear(gains[std::min(c, 1)]);
    return volume;
}

} // namespace

PulseOutput::PulseOutput(PulseConnection &connection) : m_connection(connection) {}

PulseOutput::~PulseOutput() {
    close();
}

bool PulseOutput::open(int sampleRate, int channels, bool paused, QString *error) {
    // close takes the lock on its own, so it runs before this lock is taken.
    close();
    PulseConnection::Lock lock(m_connection);
    // fail disconnects and releases a half-made stream and leaves m_stream null, so later calls
    // treat the output as closed.
    auto fail = [this, error](const QString &text) {
        if (error)
            *error = text;
        if (m_stream) {
            pa_stream_disconnect(m_stream);
            pa_stream_unref(m_stream);
            m_stream = nullptr;
        }
        return false;
    };
    if (!m_connection.isReady())
        return fail(m_connection.errorText());

    // For stereo S16LE, pa_frame_size gives 4 bytes per frame.
    const pa_sample_spec spec{PA_SAMPLE_S16LE, uint32_t(sampleRate), uint8_t(channels)};
    m_rate = sampleRate;
    m_channels = channels;
    m_frameBytes = int(pa_frame_size(&spec));
    m_written = 0;
    m_heard = 0;
    m_resumed = {0, std::chrono::steady_clock::now()};
    m_stream = pa_stream_new(m_connection.context(), "Jorvane", &spec, nullptr);
    if (!m_stream)
        return fail(m_connection.errorText());

    // Entries of -1 leave the choice to the server. At 44100 Hz stereo, two seconds is 352800
    // bytes, and minreq is a quarter of that, 88200 bytes or half a second.
    pa_buffer_attr attr{};
    attr.maxlength = uint32_t(-1);
    attr.tlength = uint32_t(pa_usec_to_bytes(kBufferUsec, &spec));
    attr.prebuf = uint32_t(-1);
    attr.minreq = attr.tlength / 4;
    attr.fragsize = uint32_t(-1);
    // Interpolated, automatically updated timing lets pa_stream_get_time answer between server
    // replies. START_CORKED opens the stream paused.
    const auto flags = pa_stream_flags_t(PA_STREAM_INTERPOLATE_TIMING |
                                         PA_STREAM_AUTO_TIMING_UPDATE | PA_STREAM_ADJUST_LATENCY |
                                         (paused ? PA_STREAM_START_CORKED : PA_STREAM_NOFLAGS));
    const pa_cvolume volume = channelVolumes(m_volume, channels);
    if (pa_stream_connect_playback(m_stream, nullptr, &attr, flags, &volume, nullptr) < 0)
        return fail(m_connection.errorText());

    const auto deadline =
        std::chrono::steady_clock::now() + std::chrono::milliseconds(kOpenTimeoutMs);
    for (;;) {
        const pa_stream_state_t state = pa_stream_get_state(m_stream);
        if (state == PA_STREAM_READY) {
            const pa_buffer_attr *granted = pa_stream_get_buffer_attr(m_stream);
            // The server may grant a different tlength than asked, so the buffer size is taken
            // from what it granted, or 0 when it reports none.
            m_bufferFrames = granted ? granted->tlength / m_frameBytes : 0;
            return true;
        }
        if (!PA_STREAM_IS_GOOD(state))
            return fail(m_connection.errorText());
        if (std::chrono::steady_clock::now() >= deadline)
            return fail(QStringLiteral("The sound server does not answer."));
        // Waits unlocked so the event thread can move the stream toward ready.
        lock.pause(1);
    }
}

void PulseOutput::close() {
    if (!m_stream)
        return;
    const PulseConnection::Lock lock(m_connection);
    // A pending drain is cancelled and released before the stream goes, so no operation outlives
    // it.
    if (m_drain) {
        pa_operation_cancel(m_drain);
        pa_operation_unref(m_drain);
        m_drain = nullptr;
    }
    pa_stream_disconnect(m_stream);
    pa_stream_unref(m_stream);
    m_stream = nullptr;
}

bool PulseOutput::streamGood() const {
    return m_stream && m_connection.isReady() && pa_stream_get_state(m_stream) == PA_STREAM_READY;
}

long long PulseOutput::writableFrames() {
    const PulseConnection::Lock lock(m_connection);
    if (!streamGood())
        return 0;
    const size_t bytes = pa_stream_writable_size(m_stream);
    // A size of (size_t)-1 means an error and counts as nothing writable. Otherwise, 8192 bytes at
    // 4 bytes per frame gives 2048 frames.
    return bytes == size_t(-1) ? 0 : (long long)(bytes / size_t(m_frameBytes));
}

bool PulseOutput::write(const int16_t *samples, long long frames) {
    const PulseConnection::Lock lock(m_connection);
    // A null free callback has PulseAudio copy the samples, so the caller keeps its buffer.
    // m_written counts only frames the server accepted.
    if (!streamGood() || pa_stream_write(m_stream, samples, size_t(frames * m_frameBytes), nullptr,
                                         0, PA_SEEK_RELATIVE) < 0)
        return false;
    m_written += frames;
    return true;
}

long long PulseOutput::bufferFrames() {
    return m_bufferFrames;
}

void PulseOutput::setVolume(float left, float right) {
    // The gains are stored even while closed, so open passes them to the next stream.
    m_volume[0] = left;
    m_volume[1] = right;
    const PulseConnection::Lock lock(m_connection);
    if (streamGood())
        sendVolume();
}

void PulseOutput::sendVolume() {
    const pa_cvolume volume = channelVolumes(m_volume, m_channels);
    // The new volume goes to the stream's sink input by index, and the operation is released
    // without waiting for it.
    if (pa_operation *operation = pa_context_set_sink_input_volume(
            m_connection.context(), pa_stream_get_index(m_stream), &volume, nullptr, nullptr))
        pa_operation_unref(operation);
}

void PulseOutput::setPaused(bool paused) {
    const PulseConnection::Lock lock(m_connection);
    if (!streamGood())
        return;
    if (pa_operation *operation = pa_stream_cork(m_stream, paused ? 1 : 0, nullptr, nullptr))
        pa_operation_unref(operation);
    // Only a resume restarts the bound in heardFrames: the frames heard so far, counted from now.
    if (!paused)
        m_resumed = {m_heard, std::chrono::steady_clock::now()};
}

void PulseOutput::playNow() {
    const PulseConnection::Lock lock(m_connection);
    if (!streamGood())
        return;
    // Starts playback before the prebuffer has filled.
    if (pa_operation *operation = pa_stream_trigger(m_stream, nullptr, nullptr))
        pa_operation_unref(operation);
}

void PulseOutput::drain() {
    const PulseConnection::Lock lock(m_connection);
    // At most one drain is requested, and later calls do nothing until close clears it.
    if (!streamGood() || m_drain)
        return;
    m_drain = pa_stream_drain(m_stream, nullptr, nullptr);
}

bool PulseOutput::drained() {
    const PulseConnection::Lock lock(m_connection);
    if (!streamGood())
        return true;
    // True only once a requested drain has stopped running. A stream that is gone or broken also
    // counts as drained.
    return m_drain && pa_operation_get_state(m_drain) != PA_OPERATION_RUNNING;
}

long long PulseOutput::heardFrames() {
    const PulseConnection::Lock lock(m_connection);
    pa_usec_t time = 0;
    if (streamGood() && pa_stream_get_time(m_stream, &time) == 0) {
        // Nothing is heard faster than the clock runs since the start or the last resume,
        // whatever the library's interpolation says before the server's next answer.
        const auto since = std::chrono::duration_cast<std::chrono::microseconds>(
            std::chrono::steady_clock::now() - m_resumed.at);
        // For example, at 44100 Hz a stream time of 1000000 µs gives 44100 frames. If the output
        // resumed at 20000 frames half a second ago, the clock bound is 20000 + 22050 = 42050, and
        // the smaller value, 42050, is used.
        const long long frames =
            std::min((long long)(time * pa_usec_t(m_rate) / 1000000),
                     m_resumed.frames + (long long)(since.count()) * m_rate / 1000000);
        // The clamp keeps the count from going backward or past what was written.
        m_heard = std::clamp(frames, m_heard, m_written);
    }
    return m_heard;
}

bool PulseOutput::failed() {
    const PulseConnection::Lock lock(m_connection);
    // A closed output is not failed; only an open one whose stream or connection has stopped being
    // ready is.
    return m_stream && !streamGood();
}
