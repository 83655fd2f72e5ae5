#pragma once

#include <QString>
#include <cstdint>
#include <memory>

struct sf_private_tag;

// A 16-bit PCM WAV file written through libsndfile into a temporary file beside the
// target. Only commit() puts it in the target's place (replacing a file of that name);
// a writer destroyed before that removes its temporary file, so a failed or cancelled
// job leaves no partial file and never touches an existing one. One thread at a time.
class WavFileWriter {
public:
    // nullptr with a message for a person in *error when the file cannot be made.
    static std::unique_ptr<WavFileWriter> create(const QString &target, int sampleRate,
                                                 int channels, QString *error);
    ~WavFileWriter();
    WavFileWriter(const WavFileWriter &) = delete;
    WavFileWriter &operator=(const WavFileWriter &) = delete;

    // Interleaved samples; false when they could not all be written.
    bool write(const int16_t *samples, long long frames);
    bool commit();
    QString errorText() const { return m_error; }

private:
    WavFileWriter() = default;
    void failWith(int errorNumber);

    QString m_target;
    QString m_temporary;
    int m_fd = -1;
    sf_private_tag *m_file = nullptr;
    int m_channels = 2;
    bool m_committed = false;
    QString m_error;
};
