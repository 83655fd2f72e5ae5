/*
 * Synthesizes a test tone as interleaved 16-bit PCM and encodes it to MP3 with LAME. pcm() builds
 * the samples from the struct's settings. encode() configures LAME from the same settings, encodes
 * pcm() in one call, flushes, and can overwrite the stream's first frame with LAME's Info frame.
 * writeTo() saves encode()'s result, and an empty stream marks any failure.
 */
#include "tests/engine_play/ToneMp3.h"

#include <QFile>
#include <QRandomGenerator>

#include <algorithm>
#include <cmath>
#include <lame/lame.h>
#include <memory>
#include <numbers>
#include <vector>

QByteArray ToneMp3::pcm() const {
    // The frame count is seconds × rate, rounded. For example, 2.0 s at 44100 Hz gives 88200
    // frames, each holding one sample per channel.
    const qsizetype frames = qsizetype(std::llround(seconds * sampleRate));
    QByteArray bytes(frames * channels * qsizetype(sizeof(short)), Qt::Uninitialized);
    auto *out = reinterpret_cast<short *>(bytes.data());
    // The starting phase is where an endless tone of the first frequency stands at startSample. It
    // is reduced modulo 2π so sin stays precise for large offsets.
    double phase = std::fmod(2.0 * std::numbers::pi * frequency * double(startSample) / sampleRate,
                             2.0 * std::numbers::pi);
    // The generator is seeded from rate and channels, so the same settings give the same noise and
    // the same bytes each run.
    QRandomGenerator noiseSource(quint32(sampleRate * channels));
    for (qsizetype i = 0; i < frames; ++i) {
        // The frequency switches at frame frames/2. Phase accumulates instead of being recomputed,
        // so the waveform stays continuous across the change.
        const double now = secondFrequency > 0.0 && i >= frames / 2 ? secondFrequency : frequency;
        phase += 2.0 * std::numbers::pi * now / sampleRate;
        const double value = amplitude * 32767.0 * std::sin(phase);
        for (int c = 0; c < channels; ++c) {
            // Noise is drawn per channel, so the channels differ while the tone is shared. The sum
            // is clamped to the short range, so loud noise clips instead of wrapping.
            const double added =
                noise > 0.0 ? noise * 32767.0 * (2.0 * noiseSource.generateDouble() - 1.0) : 0.0;
            *out++ = short(std::clamp(std::lround(value + added), -32768L, 32767L));
        }
    }
    return bytes;
}

QByteArray ToneMp3::encode(int *audioFrames) const {
    // unique_ptr with lame_close releases the encoder on every return path, including the early
    // failures.
    std::unique_ptr<lame_global_flags, decltype(&lame_close)> lame(lame_init(), &lame_close);
    if (!lame)
        return {};
    lame_set_in_samplerate(lame.get(), sampleRate);
    lame_set_out_samplerate(lame.get(), sampleRate);
    lame_set_num_channels(lame.get(), channels);
    lame_set_mode(lame.get(), channels == 1 ? MONO : JOINT_STEREO);
    lame_set_quality(lame.get(), 7);
    lame_set_copyright(lame.get(), copyright ? 1 : 0);
    lame_set_original(lame.get(), original ? 1 : 0);
    lame_set_error_protection(lame.get(), crc ? 1 : 0);
    lame_set_bWriteVbrTag(lame.get(), infoFrame ? 1 : 0);
    if (vbr) {
        lame_set_VBR(lame.get(), vbr_default);
        lame_set_VBR_q(lame.get(), 4);
    } else {
        lame_set_VBR(lame.get(), vbr_off);
        lame_set_brate(lame.get(), bitrateKbps);
    }
    if (lame_init_params(lame.get()) < 0)
        return {};

    const QByteArray samples = pcm();
    const int frames = int(samples.size() / qsizetype(sizeof(short) * channels));
    // About 1.25 × frames + 7200 bytes bounds what LAME writes for the input; the extra 16384
    // bytes leave room for the flush in the same buffer.
    std::vector<unsigned char> buffer(size_t(frames) * 5 / 4 + 7200 + 16384);
    // const_cast only satisfies LAME's non-const parameter type.
    auto *input = reinterpret_cast<short *>(const_cast<char *>(samples.constData()));
    int written = 0;
    if (channels == 1)
        written =
            lame_encode_buffer(lame.get(), input, input, frames, buffer.data(), int(buffer.size()));
    else
        written = lame_encode_buffer_interleaved(lame.get(), input, frames, buffer.data(),
                                                 int(buffer.size()));
    if (written < 0)
        return {};
    const int flushed =
        lame_encode_flush(lame.get(), buffer.data() + written, int(buffer.size()) - written);
    if (flushed < 0)
        return {};
    QByteArray stream(reinterpret_cast<const char *>(buffer.data()), written + flushed);
    if (audioFrames)
        *audioFrames = lame_get_frameNum(lame.get());
    if (infoFrame) {
        unsigned char tag[2880];
        // With bWriteVbrTag set, LAME's final Info frame is fetched now that the totals are known.
        // It replaces the same number of leading bytes, so the stream's length is unchanged. A tag
        // larger than the whole stream is treated as failure.
        const size_t tagSize = lame_get_lametag_frame(lame.get(), tag, sizeof tag);
        if (tagSize == 0 || tagSize > size_t(stream.size()))
            return {};
        stream.replace(qsizetype(0), qsizetype(tagSize), reinterpret_cast<const char *>(tag),
                       qsizetype(tagSize));
    }
    return stream;
}

bool ToneMp3::writeTo(const QString &path, int *audioFrames) const {
    const QByteArray stream = encode(audioFrames);
    QFile file(path);
    // Short-circuiting skips opening the file when encoding failed, so a failed encode leaves no
    // truncated file behind.
    return !stream.isEmpty() && file.open(QIODevice::WriteOnly | QIODevice::Truncate) &&
           file.write(stream) == stream.size();
}
