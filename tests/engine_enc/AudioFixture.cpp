/*
 * Test helpers for the encoder tests. tone builds interleaved sine samples and writeWav or
 * writeTone store them through libsndfile. decodeMp3 reads an MP3 through libmpg123 into float PCM
 * together with stream facts, and readWav reads a WAV back as float. pitch and rms then measure
 * the first channel over the middle half. Tests write a tone, run an engine on it, read the result
 * back and compare these measurements with the tone's own frequency and level.
 */
#include "AudioFixture.h"

#include <QFile>

#include <cmath>
#include <mpg123.h>
#include <numbers>
#include <sndfile.h>

namespace AudioFixture {

std::vector<double> tone(int rate, int channels, double seconds, double hertz, double amplitude) {
    // Rounded to whole frames: 1.3 s at 44100 Hz gives 57330 frames.
    const auto frames = static_cast<long long>(std::llround(seconds * rate));
    std::vector<double> data(static_cast<size_t>(frames * channels));
    for (long long i = 0; i < frames; ++i) {
        // The same value goes into every channel of frame i, so all channels are identical.
        const double v = amplitude * std::sin(2 * std::numbers::pi * hertz * double(i) / rate);
        for (int c = 0; c < channels; ++c)
            data[size_t(i * channels + c)] = v;
    }
    return data;
}

long long writeWav(const QString &path, int subtype, int rate, int channels,
                   const std::vector<double> &samples) {
    SF_INFO info{};
    info.samplerate = rate;
    info.channels = channels;
    info.format = SF_FORMAT_WAV | subtype;
    SNDFILE *file = sf_open(QFile::encodeName(path).constData(), SFM_WRITE, &info);
    if (!file)
        return -1;
    // Clipping is turned off so samples past full scale are not limited to ±1.0 on the way into
    // the file.
    sf_command(file, SFC_SET_CLIPPING, nullptr, SF_FALSE);
    // Frames are whole groups of channels; a trailing partial frame is not written.
    const auto frames = static_cast<sf_count_t>(samples.size()) / channels;
    const sf_count_t written = sf_writef_double(file, samples.data(), frames);
    sf_close(file);
    // A short write counts as failure, so callers can treat any positive result as the full
    // length.
    return written == frames ? frames : -1;
}

long long writeTone(const QString &path, int subtype, int rate, int channels, double seconds,
                    double hertz, double amplitude) {
    return writeWav(path, subtype, rate, channels, tone(rate, channels, seconds, hertz, amplitude));
}

Mp3Stream decodeMp3(const QString &path) {
    Mp3Stream stream;
    mpg123_handle *handle = mpg123_new(nullptr, nullptr);
    if (!handle)
        return stream;
    // Forces 32-bit float output, which is what lets the byte buffer below be read as floats.
    mpg123_param(handle, MPG123_ADD_FLAGS, MPG123_FORCE_FLOAT, 0.);
    if (mpg123_open(handle, QFile::encodeName(path).constData()) == MPG123_OK) {
        long rate = 0;
        int channels = 0, encoding = 0;
        if (mpg123_getformat(handle, &rate, &channels, &encoding) == MPG123_OK) {
            stream.pcm.rate = int(rate);
            stream.pcm.channels = channels;
            mpg123_frameinfo info{};
            mpg123_info(handle, &info);
            stream.kbps = info.bitrate;
            // mpg123's version enum counts from 0 for MPEG-1, so adding 1 gives 1, 2 or 3 for
            // MPEG-2.5.
            stream.mpegVersion = info.version + 1;
            // Any mode other than constant bit rate, average bit rate included, counts as VBR.
            stream.vbr = info.vbr != MPG123_CBR;
            std::vector<unsigned char> buffer(65536);
            int status = MPG123_OK;
            // Reads until mpg123 reports the end or an error; the bytes from the last read are
            // still appended.
            while (status == MPG123_OK || status == MPG123_NEW_FORMAT) {
                size_t done = 0;
                status = mpg123_read(handle, buffer.data(), buffer.size(), &done);
                const auto *floats = reinterpret_cast<const float *>(buffer.data());
                stream.pcm.samples.insert(stream.pcm.samples.end(), floats,
                                          floats + done / sizeof(float));
            }
            // Scans the whole stream so the frame length below is exact rather than estimated.
            mpg123_scan(handle);
            stream.mp3Frames = mpg123_framelength(handle);
            // Only a read that ended with MPG123_DONE counts as a good stream.
            stream.ok = status == MPG123_DONE;
        }
        mpg123_close(handle);
    }
    mpg123_delete(handle);
    return stream;
}

Pcm readWav(const QString &path) {
    Pcm pcm;
    SF_INFO info{};
    SNDFILE *file = sf_open(QFile::encodeName(path).constData(), SFM_READ, &info);
    if (!file)
        return pcm;
    pcm.rate = info.samplerate;
    pcm.channels = info.channels;
    // Sized from the header's frame count, then shrunk to the frames actually read, so a short
    // file yields fewer samples.
    pcm.samples.resize(size_t(info.frames * info.channels));
    pcm.samples.resize(
        size_t(sf_readf_float(file, pcm.samples.data(), info.frames) * info.channels));
    sf_close(file);
    return pcm;
}

double pitch(const Pcm &pcm) {
    const long long frames = pcm.frames();
    // Middle half only: with 57330 frames the range is 14332 to 42997.
    const long long begin = frames / 4, end = frames * 3 / 4;
    if (end - begin < 2)
        return 0;
    double first = -1, last = -1;
    long long crossings = 0;
    for (long long i = begin + 1; i < end; ++i) {
        const float a = pcm.samples[size_t((i - 1) * pcm.channels)];
        const float b = pcm.samples[size_t(i * pcm.channels)];
        // Counts rising crossings of the first channel only, stepping one frame (channels samples)
        // at a time.
        if (a < 0 && b >= 0) {
            // Linear interpolation of where the crossing lies: a = -0.2 and b = 0.6 place it a
            // quarter of the way from frame i - 1.
            const double at = double(i - 1) + a / double(a - b);
            if (first < 0)
                first = at;
            last = at;
            ++crossings;
        }
    }
    if (crossings < 2)
        return 0;
    // crossings - 1 whole periods over the span between the first and last crossings: 441
    // crossings spanning 44100 frames at 44100 Hz give 440 Hz.
    return (crossings - 1) * pcm.rate / (last - first);
}

double rms(const Pcm &pcm) {
    const long long frames = pcm.frames();
    double sum = 0;
    long long count = 0;
    // Squares the first channel over the middle half; a sine of amplitude 0.5 gives about 0.354.
    for (long long i = frames / 4; i < frames * 3 / 4; ++i, ++count)
        sum +=
            double(pcm.samples[size_t(i * pcm.channels)]) * pcm.samples[size_t(i * pcm.channels)];
    return count ? std::sqrt(sum / double(count)) : 0;
}

} // namespace AudioFixture
