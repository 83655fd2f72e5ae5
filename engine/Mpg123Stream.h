#pragma once

#include "engine/Mp3StreamInfo.h"

#include <QString>
#include <memory>

struct mpg123_handle_struct;

// An MPEG audio file open in libmpg123, decoded to interleaved signed 16-bit samples at
// the stream's own rate, with gapless trimming as libmpg123 does it by default. Frame
// counts are exact: a stream whose Info frame does not describe the file (none, cut
// short, or more streams joined on) is counted once when it is opened.
// Not thread-safe: one thread at a time (the engine opens it on the user-interface
// thread and then hands it over to its worker).
class Mpg123Stream {
public:
    enum class Output { StreamChannels, Stereo };
    enum class ReadStatus { More, End };

    // nullptr on failure, with a message for a person in *error.
    static std::unique_ptr<Mpg123Stream> open(const QString &path, Output output, QString *error);
    ~Mpg123Stream();
    Mpg123Stream(const Mpg123Stream &) = delete;
    Mpg123Stream &operator=(const Mpg123Stream &) = delete;

    const Mp3StreamInfo &info() const { return m_info; }
    const QString &path() const { return m_path; }
    int outputChannels() const { return m_outputChannels; }

    // Decodes up to maxFrames sample frames into buffer; returns how many it wrote.
    // Damaged stretches are skipped; a stream that cannot be read on reports End.
    long long read(short *buffer, long long maxFrames, ReadStatus *status);
    // Positions decoding at the start of the given MPEG frame.
    bool seekFrame(int frame);
    // Sample frames delivered since the start of the stream.
    long long tell() const;
    // The MPEG frame now being decoded.
    int tellFrame() const;

private:
    Mpg123Stream() = default;
    bool start(const QString &path, Output output);
    void countLength();
    long long countFrames() const;
    void setError(const QString &what, int code);

    mpg123_handle_struct *m_handle = nullptr;
    Mp3StreamInfo m_info;
    QString m_path;
    QString m_error;
    int m_outputChannels = 2;
};
