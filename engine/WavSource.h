#pragma once

#include <QString>

#include <memory>
#include <sndfile.h>

// A WAV file opened for reading through libsndfile: PCM of 8 to 32 bits, float or any
// other coding libsndfile reads inside a WAV container, mono or stereo. Not thread-safe;
// one thread at a time may use an instance.
class WavSource {
public:
    // How the samples are best handed to the encoder without losing precision.
    enum class SampleKind { Short, Int, Float };

    // Opens path; on failure returns nullptr and sets error to a sentence for a person.
    static std::unique_ptr<WavSource> open(const QString &path, QString &error);

    int sampleRate() const { return m_info.samplerate; }
    int channels() const { return m_info.channels; }
    long long frames() const { return m_info.frames; }
    SampleKind sampleKind() const { return m_kind; }

    // Each reads up to frames interleaved frames; returns the number read, 0 at the end
    // and -1 on a read error (see errorText()).
    long long read(short *buffer, long long frames);
    long long read(int *buffer, long long frames);
    long long read(float *buffer, long long frames);
    QString errorText() const;

private:
    struct Closer {
        void operator()(SNDFILE *file) const { sf_close(file); }
    };
    WavSource(SNDFILE *file, const SF_INFO &info);
    long long checked(sf_count_t count);

    std::unique_ptr<SNDFILE, Closer> m_file;
    SF_INFO m_info;
    SampleKind m_kind;
};
