#pragma once

#include "engine/AbstractMp3Enc.h"

#include <memory>
#include <thread>

class EncodeJob;

// The WAV-to-MP3 engine on libsndfile and LAME.
//
// Threads: every method is called on the thread that owns the object. Encode() runs
// the job on a worker thread of its own; FrameEncoded, EncodeEnded and Error are
// delivered on the owner's thread through its event loop, and only for the latest
// job: a newer Encode() or the engine's destruction stops the running job at once,
// removes its temporary file and drops whatever it had still to report.
//
// Settings (paths, rates, flags) are taken when Encode() starts a job; writing them
// while a job runs affects the next job only. Encode() during a job stops that job
// and starts a new one with the current settings.
class Mp3Enc : public AbstractMp3Enc {
    Q_OBJECT
public:
    enum Status : short {
        Ok = 0,
        InputUnreadable = 1, // missing, not a WAV file, more than two channels, ...
        OutputInvalid = 2,   // no path, no such folder, a folder, or the input itself
        NotOpened = 3,       // Encode() without a successful OpenFiles()
        EncoderRejected = 4, // LAME refused the resolved format
    };

    explicit Mp3Enc(QObject *parent = nullptr);
    ~Mp3Enc() override;

    // Checks that input is a readable mono or stereo WAV file and that output can be
    // named as the target; returns a Status. A failure is reported again, with a
    // message, by the next Encode().
    short OpenFiles(const QString &input, const QString &output) override;
    void setDownsample(bool on) override { m_downsample = on; }
    void setDownmix(bool on) override { m_downmix = on; }
    void setOutSampleRate(int hertz) override { m_outSampleRate = hertz; }
    void setOutBitrate(int bitsPerSecond) override { m_outBitrate = bitsPerSecond; }
    // Starts the job and returns Ok, or returns another Status and emits Error.
    short Encode() override;
    // MP3 frames of the current job: estimated from the input's length while the job
    // runs, exact once EncodeEnded has been emitted; 0 before the first job.
    int FrameCount() const override { return m_frameCount; }
    // Reads the input's rate from its header when the rate is the input's own.
    int OutputSampleRate(const QString &input, int outSampleRate, int outBitrate,
                         bool downsample) const override;

private:
    void stopJob();
    short refuse(short status, const QString &message);
    void deliverProgress(quint64 generation, int frames);
    void deliverResult(quint64 generation, bool ok, int frames, const QString &error);

    QString m_input;
    QString m_output;
    short m_openStatus = NotOpened;
    QString m_openError;
    bool m_downsample = false;
    bool m_downmix = false;
    int m_outSampleRate = 0;
    int m_outBitrate = 0;
    int m_frameCount = 0;

    quint64 m_generation = 0;
    std::unique_ptr<EncodeJob> m_job;
    std::thread m_worker;
};
