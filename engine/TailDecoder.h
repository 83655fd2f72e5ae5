#pragma once

#include <QString>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

class Mpg123Stream;
class WavFileWriter;

// Decodes an MP3 file from an MPEG frame (the join) to its end on a thread of its own, and
// places the samples into a WAV file that another thread fills from its start up to the
// join. It keeps a copy of its first samples (the lead), so that the other thread can
// compare them with its own decoding of the same stretch before it relies on the rest.
// All calls are made from the thread that owns it; the writer outlives it.
//
// libmpg123 decodes a stretch after a seek exactly as from the start only where the seek
// lands in step with the decoding from the start: on frames of one parity, which depends
// on the stream's version, channels and header. So the thread first decodes a stretch
// near the start both ways, landing on an even and on an odd frame, and joins on the
// parity that gave the same samples: the earliest join frame given, or the one after it.
class TailDecoder {
public:
    enum class State { Deciding, Running, LeadReady, Finished, Failed };

    struct Job {
        QString path;
        // Even; the join is this MPEG frame or the next.
        int earliestJoinFrame = 0;
        // Sample frames kept from the join on.
        long long leadFrames = 0;
        // MPEG frames decoded and thrown away before the one a seek lands in.
        int warmUpFrames = 0;
        // The format the other thread decodes; a stream that decodes otherwise fails.
        int sampleRate = 0;
        int channels = 0;
    };

    TailDecoder(const Job &job, WavFileWriter &writer);
    ~TailDecoder();
    TailDecoder(const TailDecoder &) = delete;
    TailDecoder &operator=(const TailDecoder &) = delete;

    // Stops the thread, at the latest after the stretch it is decoding, and waits for it:
    // nothing more is placed afterwards. The state stays as it was.
    void stop();
    // Waits at most `wait` for the join to be chosen; its first sample frame, counted as
    // Mpg123Stream::tell() counts them, or -1 while it is not chosen or none is.
    long long waitForJoin(std::chrono::milliseconds wait);
    // Waits at most `wait` for the lead to be complete (LeadReady, or Finished when the
    // stream ended within it); returns the state then.
    State waitForLead(std::chrono::milliseconds wait);
    // Waits at most `wait` for the thread to end; returns the state then.
    State waitForEnd(std::chrono::milliseconds wait);
    // The first leadFrames sample frames (fewer where the stream ended), interleaved;
    // complete once the state is LeadReady or Finished, and not changed after that.
    const std::vector<int16_t> &lead() const { return m_lead; }
    // Sample frames decoded and placed so far.
    long long framesDecoded() const { return m_decoded.load(std::memory_order_relaxed); }
    QString errorText() const;

private:
    void run();
    // The MPEG frame to join on, or -1 with the reason in *error where neither parity
    // decodes in step.
    int chooseJoin(QString *error) const;
    std::unique_ptr<Mpg123Stream> openStream(QString *error) const;
    void finish(State state, const QString &error = {});
    bool stopping() const { return m_stop.load(std::memory_order_relaxed); }

    const Job m_job;
    WavFileWriter &m_writer;
    std::vector<int16_t> m_lead;
    std::atomic<long long> m_decoded{0};
    std::atomic<bool> m_stop{false};
    // Guards m_state and m_error; m_changed tells the owner they changed.
    mutable std::mutex m_mutex;
    std::condition_variable m_changed;
    State m_state = State::Deciding;
    long long m_joinSample = -1;
    QString m_error;
    std::thread m_thread;
};
