/*
 * Wraps one LAME handle for constant-bit-rate encoding with an info frame. create sets the input,
 * the output rate, the bit rate and the mode, then checks them with lame_init_params. Each encode
 * overload handles one sample type and hands slices of input to encodeSlices, which sizes the
 * shared output vector for the worst case of each slice. flush emits what LAME still holds, and
 * infoFrame gives the frame for the stream's start. The returned vector is reused, so its contents
 * last only until the next encode or flush.
 */
#include "engine/LameEncoder.h"

#include <algorithm>
#include <cmath>

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#endif

namespace {

// LAME is built for plain SSE. A thread inherits the vector registers' state of the
// thread that made it, and Qt's AVX code (hashing, string searches) can leave their
// upper halves in use; then every SSE instruction LAME runs pays a state penalty,
// about 8 % of the encoding time here. Clearing the state before each call to LAME
// costs next to nothing.
#if defined(__x86_64__) || defined(__i386__)
__attribute__((target("avx"))) void clearUpperHalves() {
    // Compiled for AVX by the attribute alone, and reached only after the runtime check below
    // confirms the processor has it.
    _mm256_zeroupper();
}

void prepareVectorState() {
    // Asked of the processor once; the static's initialisation is thread-safe.
    static const bool hasAvx = __builtin_cpu_supports("avx");
    if (hasAvx)
        clearUpperHalves();
}
#else
void prepareVectorState() {}
#endif

} // namespace

std::unique_ptr<LameEncoder> LameEncoder::create(int inputRate, int inputChannels,
                                                 long long inputFrames, const Mp3Format &format,
                                                 QString &error) {
    lame_global_flags *flags = lame_init();
    if (!flags) {
        error = QStringLiteral("The MP3 encoder could not start: out of memory.");
        return nullptr;
    }
    // Wrapped before the setup so that the failure return below destroys the encoder together with
    // its m_flags.
    std::unique_ptr<LameEncoder> encoder(new LameEncoder(flags, inputChannels));
    lame_set_num_channels(flags, inputChannels);
    lame_set_in_samplerate(flags, inputRate);
    // A negative count stands for an unknown length, which leaves LAME's own default in place.
    if (inputFrames >= 0)
        lame_set_num_samples(flags, static_cast<unsigned long>(inputFrames));
    lame_set_out_samplerate(flags, format.sampleRate);
    lame_set_brate(flags, format.kbps);
    lame_set_VBR(flags, vbr_off);
    // Any other channel count leaves the mode to LAME.
    if (format.channels == 1)
        lame_set_mode(flags, MONO);
    // Makes LAME keep room for the info frame at the stream's start, which infoFrame later fills.
    lame_set_bWriteVbrTag(flags, 1);
    // The lame command line measures ReplayGain by default and stores it in the info
    // frame; doing the same keeps our streams identical to its own.
    lame_set_findReplayGain(flags, 1);
    if (lame_init_params(flags) < 0) {
        error = QStringLiteral("The MP3 encoder cannot encode %1 Hz, %2 channel(s) into %3 kbps "
                               "at %4 Hz.")
                    .arg(inputRate)
                    .arg(inputChannels)
                    .arg(format.kbps)
                    .arg(format.sampleRate);
        return nullptr;
    }
    return encoder;
}

LameEncoder::LameEncoder(lame_global_flags *flags, int inputChannels)
    : m_flags(flags), m_inputChannels(inputChannels) {}

int LameEncoder::estimatedFrames() const {
    return lame_get_totalframes(m_flags.get());
}

int LameEncoder::framesEncoded() const {
    return lame_get_frameNum(m_flags.get());
}

size_t LameEncoder::worstCaseBytes(int frames) const {
    // LAME's documented worst case for one call counts samples at the output rate, which
    // may be many times the input frames handed in.
    const long long inRate = lame_get_in_samplerate(m_flags.get());
    const long long outRate = lame_get_out_samplerate(m_flags.get());
    // Raising the rate scales the frames up, rounded up: 1000 frames from 22050 Hz to 44100 Hz
    // count as 2000, so the room is 2000 * 5 / 4 + 7200 = 9700 bytes.
    const long long outFrames =
        inRate > 0 && outRate > inRate ? (frames * outRate + inRate - 1) / inRate : frames;
    return static_cast<size_t>(outFrames) * 5 / 4 + 7200;
}

int LameEncoder::sliceFrames() const {
    // Bounds the output buffer however far the rate is raised.
    constexpr long long maxOutFrames = 65536;
    const long long inRate = lame_get_in_samplerate(m_flags.get());
    const long long outRate = lame_get_out_samplerate(m_flags.get());
    if (inRate <= 0 || outRate <= inRate)
        return int(maxOutFrames);
    // Keeps a slice's output frames near 65536: from 8000 Hz to 48000 Hz a slice is 65536 * 8000 /
    // 48000 = 10922 input frames; the 1 guards against a result of 0.
    return int(std::max(1LL, maxOutFrames * inRate / outRate));
}

template <typename Call>
const std::vector<unsigned char> *LameEncoder::encodeSlices(int frames, QString &error,
                                                            Call &&call) {
    prepareVectorState();
    m_output.clear();
    const int slice = sliceFrames();
    for (int offset = 0; offset < frames; offset += slice) {
        const int count = std::min(slice, frames - offset);
        const size_t start = m_output.size();
        const size_t room = worstCaseBytes(count);
        // Each slice gets its worst case appended and is cut back to what LAME wrote, so the
        // slices' bytes follow one another.
        m_output.resize(start + room);
        const int result = call(offset, count, m_output.data() + start, int(room));
        if (result < 0) {
            error = errorText(result);
            return nullptr;
        }
        m_output.resize(start + static_cast<size_t>(result));
    }
    return &m_output;
}

const std::vector<unsigned char> *LameEncoder::encode(const short *pcm, int frames,
                                                      QString &error) {
    return encodeSlices(frames, error, [&](int offset, int count, unsigned char *out, int size) {
        // offset counts frames, so it is scaled by the channel count to index the interleaved
        // samples.
        const short *at = pcm + static_cast<size_t>(offset) * m_inputChannels;
        // For mono the same buffer is passed as both the left and the right channel; the
        // interleaved call takes a non-const pointer, hence the cast.
        return m_inputChannels == 2 ? lame_encode_buffer_interleaved(
                                          m_flags.get(), const_cast<short *>(at), count, out, size)
                                    : lame_encode_buffer(m_flags.get(), at, at, count, out, size);
    });
}

const std::vector<unsigned char> *LameEncoder::encode(const int *pcm, int frames, QString &error) {
    return encodeSlices(frames, error, [&](int offset, int count, unsigned char *out, int size) {
        const int *at = pcm + static_cast<size_t>(offset) * m_inputChannels;
        return m_inputChannels == 2
                   ? lame_encode_buffer_interleaved_int(m_flags.get(), at, count, out, size)
                   : lame_encode_buffer_int(m_flags.get(), at, at, count, out, size);
    });
}

const std::vector<unsigned char> *LameEncoder::encode(const float *input, int frames,
                                                      QString &error) {
    // Copied into m_clipped so the caller's samples stay untouched: values beyond ±1 are clamped,
    // and NaN or infinities become silence.
    m_clipped.resize(static_cast<size_t>(frames) * m_inputChannels);
    std::transform(input, input + m_clipped.size(), m_clipped.begin(), [](float sample) {
        return std::isfinite(sample) ? std::clamp(sample, -1.0f, 1.0f) : 0.0f;
    });
    return encodeSlices(frames, error, [&](int offset, int count, unsigned char *out, int size) {
        const float *at = m_clipped.data() + static_cast<size_t>(offset) * m_inputChannels;
        return m_inputChannels == 2
                   ? lame_encode_buffer_interleaved_ieee_float(m_flags.get(), at, count, out, size)
                   : lame_encode_buffer_ieee_float(m_flags.get(), at, at, count, out, size);
    });
}

const std::vector<unsigned char> *LameEncoder::flush(QString &error) {
    prepareVectorState();
    // With 0 frames the room is 7200 bytes.
    m_output.resize(worstCaseBytes(0));
    const int result = lame_encode_flush(m_flags.get(), m_output.data(), int(m_output.size()));
    if (result < 0) {
        error = errorText(result);
        return nullptr;
    }
    m_output.resize(static_cast<size_t>(result));
    return &m_output;
}

std::vector<unsigned char> LameEncoder::infoFrame() const {
    std::vector<unsigned char> frame(LAME_MAXMP3BUFFER);
    // Cut to the length LAME reports; an empty frame makes EncodeJob skip the rewrite at the
    // start.
    frame.resize(lame_get_lametag_frame(m_flags.get(), frame.data(), frame.size()));
    return frame;
}

QString LameEncoder::errorText(int code) {
    // Codes -1 to -4 get a sentence; any other negative code is shown as its number.
    switch (code) {
    case -1:
        return QStringLiteral("The MP3 encoder's output buffer was too small.");
    case -2:
        return QStringLiteral("The MP3 encoder ran out of memory.");
    case -3:
        return QStringLiteral("The MP3 encoder was not set up.");
    case -4:
        return QStringLiteral("The MP3 encoder's psychoacoustic model failed.");
    default:
        return QStringLiteral("The MP3 encoder failed (LAME error %1).").arg(code);
    }
}
