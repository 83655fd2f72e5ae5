#pragma once

#include "engine/Mp3StreamInfo.h"

#include <QString>
#include <functional>
#include <memory>

struct mpg123_handle_struct;
class CancellableFile;

// An MPEG audio file open in libmpg123, decoded to interleaved signed 16-bit samples at
// the stream's own rate, with gapless trimming as libmpg123 does it by default. Frame
// counts are exact: a stream whose Info frame does not describe the file (none, cut
// short, or more streams joined on) is counted once when it is opened.
// A damaged stretch (or junk before the first frame) longer than kResyncLimitBytes ends the
// stream there; a file with no frame within that many bytes of its start is not opened.
// Not thread-safe: one thread at a time (opened on one thread, it may then be handed over
// to another).
class Mpg123Stream {
public:
    enum class Output { StreamChannels, Stereo };
    enum class ReadStatus { More, End };
    // Asked before every read while the stream is being opened; true gives the open up.
    // Called on the opening thread.
    using Cancelled = std::function<bool()>;

    // How far the decoder searches for the next frame in a damaged stretch. A few
    // megabytes pass a large picture or a stretch of junk in a real file, while a file of
    // zeros gives up after about a second instead of being searched byte by byte to its end.
    static constexpr long kResyncLimitBytes = 4L << 20;

    // nullptr on failure, with a message for a person in *error. An open given up through
    // cancelled returns nullptr too, with an empty *error.
    static std::unique_ptr<Mpg123Stream> open(const QString &path, Output output, QString *error,
                                              const Cancelled &cancelled = {});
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
    // Positions decoding at a sample frame counted as tell() counts them.
    bool seekSample(long long sample);
    // How many MPEG frames a seek decodes (and throws away) before the one it lands in,
    // to fill the decoder's state. Only layer III takes more than two.
    void setSeekWarmUpFrames(int frames);
    // The sample frame, counted as tell() counts them, that begins the given MPEG frame;
    // negative for a frame that the trimming at the start takes away.
    long long firstSampleOf(int frame) const;
    // Sample frames delivered since the start of the stream.
    long long tell() const;
    // The MPEG frame now being decoded.
    int tellFrame() const;

private:
    Mpg123Stream() = default;
    bool start(const QString &path, Output output, const Cancelled &cancelled);
    void countLength(const Cancelled &cancelled);
    long long countFrames(const Cancelled &cancelled) const;
    void setError(const QString &what, int code);

    // Outlives the handle, which reads through it until the destructor deletes the handle.
    std::unique_ptr<CancellableFile> m_file;
    mpg123_handle_struct *m_handle = nullptr;
    Mp3StreamInfo m_info;
    QString m_path;
    QString m_error;
    int m_outputChannels = 2;
    // Samples that gapless trimming takes away before the first one delivered.
    long long m_startTrim = 0;
};
