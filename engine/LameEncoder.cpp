#include "engine/LameEncoder.h"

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
    _mm256_zeroupper();
}

void prepareVectorState() {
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
    std::unique_ptr<LameEncoder> encoder(new LameEncoder(flags, inputChannels));
    lame_set_num_channels(flags, inputChannels);
    lame_set_in_samplerate(flags, inputRate);
    if (inputFrames >= 0)
        lame_set_num_samples(flags, static_cast<unsigned long>(inputFrames));
    lame_set_out_samplerate(flags, format.sampleRate);
    lame_set_brate(flags, format.kbps);
    lame_set_VBR(flags, vbr_off);
    if (format.channels == 1)
        lame_set_mode(flags, MONO);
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

unsigned char *LameEncoder::reserve(int frames) {
    prepareVectorState();
    // LAME's documented worst case for one call.
    m_output.resize(static_cast<size_t>(frames) * 5 / 4 + 7200);
    return m_output.data();
}

const std::vector<unsigned char> *LameEncoder::encode(const short *pcm, int frames,
                                                      QString &error) {
    unsigned char *out = reserve(frames);
    const int size = int(m_output.size());
    const int result = m_inputChannels == 2
                           ? lame_encode_buffer_interleaved(m_flags.get(), const_cast<short *>(pcm),
                                                            frames, out, size)
                           : lame_encode_buffer(m_flags.get(), pcm, pcm, frames, out, size);
    return finish(result, error);
}

const std::vector<unsigned char> *LameEncoder::encode(const int *pcm, int frames, QString &error) {
    unsigned char *out = reserve(frames);
    const int size = int(m_output.size());
    const int result =
        m_inputChannels == 2
            ? lame_encode_buffer_interleaved_int(m_flags.get(), pcm, frames, out, size)
            : lame_encode_buffer_int(m_flags.get(), pcm, pcm, frames, out, size);
    return finish(result, error);
}

const std::vector<unsigned char> *LameEncoder::encode(const float *pcm, int frames,
                                                      QString &error) {
    unsigned char *out = reserve(frames);
    const int size = int(m_output.size());
    const int result =
        m_inputChannels == 2
            ? lame_encode_buffer_interleaved_ieee_float(m_flags.get(), pcm, frames, out, size)
            : lame_encode_buffer_ieee_float(m_flags.get(), pcm, pcm, frames, out, size);
    return finish(result, error);
}

const std::vector<unsigned char> *LameEncoder::flush(QString &error) {
    unsigned char *out = reserve(0);
    return finish(lame_encode_flush(m_flags.get(), out, int(m_output.size())), error);
}

const std::vector<unsigned char> *LameEncoder::finish(int result, QString &error) {
    if (result < 0) {
        error = errorText(result);
        return nullptr;
    }
    m_output.resize(static_cast<size_t>(result));
    return &m_output;
}

std::vector<unsigned char> LameEncoder::infoFrame() const {
    std::vector<unsigned char> frame(LAME_MAXMP3BUFFER);
    frame.resize(lame_get_lametag_frame(m_flags.get(), frame.data(), frame.size()));
    return frame;
}

QString LameEncoder::errorText(int code) {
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
