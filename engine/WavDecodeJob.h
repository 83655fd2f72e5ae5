#pragma once

#include <QString>

#include <cstdint>
#include <memory>
#include <vector>

class Mpg123Stream;
class TailDecoder;
class WavFileWriter;

// Decodes an open MP3 stream into a WAV file, a stretch per step() on the calling thread.
// A long layer III stream may be decoded in two halves at once: a TailDecoder decodes the
// second half on another thread while the steps decode the first. Past the join the steps
// decode a stretch further and compare it with the TailDecoder's first samples; where they
// differ in a single sample, the steps decode the second half themselves, so the file
// always holds exactly what one decoder running from the start gives.
class WavDecodeJob {
public:
    enum class Status { More, Done, Failed };
    enum class Halves { Never, WhenACoreIsFree, Always };

    // stream: at its start, used by step() only, and outlives the job. nullptr on failure,
    // with a message for a person in *error.
    static std::unique_ptr<WavDecodeJob> start(Mpg123Stream &stream, const QString &wavPath,
                                               Halves halves, QString *error);
    ~WavDecodeJob();
    WavDecodeJob(const WavDecodeJob &) = delete;
    WavDecodeJob &operator=(const WavDecodeJob &) = delete;

    // Decodes the next stretch; Done once the file is complete and in place. A step
    // waits at most a few tens of milliseconds for the other thread.
    Status step();
    // The MPEG frame the decoding has reached, counting both halves; never less than it
    // said before.
    int frameReached();
    QString errorText() const { return m_error; }
    // Whether the file was finished from two halves that joined exactly.
    bool joinedHalves() const { return m_joined; }

private:
    enum class Phase { FirstHalf, Checking, Joining, Alone };

    WavDecodeJob(Mpg123Stream &stream, std::unique_ptr<WavFileWriter> writer);
    void startSecondHalf();
    Status decodeFirstHalf();
    Status checkJoin();
    Status awaitSecondHalf();
    Status decodeAlone();
    // Gives the second half up: writes the samples past the join that matched and the
    // first `pending` of the step's buffer, and decodes on alone (or finishes, where the
    // stream has ended).
    Status goOnAlone(long long pending, bool ended);
    Status finish();
    Status fail(const QString &message);

    Mpg123Stream &m_stream;
    std::unique_ptr<WavFileWriter> m_writer;
    // Destroyed before the writer, which it writes into.
    std::unique_ptr<TailDecoder> m_tail;
    std::vector<int16_t> m_buffer;
    Phase m_phase = Phase::Alone;
    int m_joinFrame = 0;
    // The earliest join until the second half has chosen it.
    long long m_joinSample = 0;
    bool m_joinChosen = false;
    // Sample frames of the second half compared with the first decoder's past the join.
    long long m_leadFrames = 0;
    long long m_written = 0;
    // Sample frames past the join that matched the second half's lead.
    long long m_checked = 0;
    int m_frameReached = 0;
    bool m_joined = false;
    QString m_error;
};
