/*
 * Holds one Stream for each begin call, with the samples appended to it, and counts underruns.
 * Every method locks the same mutex, so the recording thread and the reading thread each see whole
 * updates. append and cut act on the last Stream, so begin must have run before either.
 */
#include "tests/engine_play/CapturedSound.h"

void CapturedSound::begin(int rate, int channels) {
    const std::lock_guard lock(m_mutex);
    m_streams.push_back({rate, channels, {}});
}

void CapturedSound::append(const short *samples, long long frames) {
    const std::lock_guard lock(m_mutex);
    Stream &stream = m_streams.back();
    stream.samples.insert(stream.samples.end(), samples, samples + frames * stream.channels);
}

void CapturedSound::cut(long long frames) {
    const std::lock_guard lock(m_mutex);
    Stream &stream = m_streams.back();
    // Only shortens the stream. Example: cutting a stereo stream of 1500 frames at 1000 keeps
    // min(3000, 2000) = 2000 samples. A negative count clamps to 0 and empties the stream.
    stream.samples.resize(
        std::min(stream.samples.size(), size_t(std::max(0LL, frames)) * size_t(stream.channels)));
}

void CapturedSound::noteUnderrun() {
    const std::lock_guard lock(m_mutex);
    ++m_underruns;
}

int CapturedSound::underruns() const {
    const std::lock_guard lock(m_mutex);
    return m_underruns;
}

std::vector<CapturedSound::Stream> CapturedSound::streams() const {
    const std::lock_guard lock(m_mutex);
    return m_streams;
}

std::vector<short> CapturedSound::joined() const {
    const std::lock_guard lock(m_mutex);
    std::vector<short> all;
    for (const Stream &stream : m_streams)
        all.insert(all.end(), stream.samples.begin(), stream.samples.end());
    return all;
}

long long CapturedSound::framesInLastStream() const {
    const std::lock_guard lock(m_mutex);
    if (m_streams.empty())
        return 0;
    // Divides the sample count by channels; a stereo stream of 3000 samples gives 1500 frames.
    return (long long)m_streams.back().samples.size() / m_streams.back().channels;
}
