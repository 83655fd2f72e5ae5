#pragma once

#include <QObject>
#include <QString>

// The WAV-to-MP3 encoding engine as the encoder window sees it. Methods are called on
// the owning (user-interface) thread; the signals arrive on that thread. Window tests
// replace the real engine with a recording fake.
class AbstractMp3Enc : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    ~AbstractMp3Enc() override = default;

    virtual short OpenFiles(const QString &input, const QString &output) = 0;
    virtual void setDownsample(bool on) = 0;
    virtual void setDownmix(bool on) = 0;
    // Hertz.
    virtual void setOutSampleRate(int hertz) = 0;
    // Bits per second.
    virtual void setOutBitrate(int bitsPerSecond) = 0;
    virtual short Encode() = 0;
    // Total of the job in the unit of FrameEncoded's count.
    virtual int FrameCount() const = 0;

    // The sample rate in hertz of the MP3 a job with these settings writes from input:
    // the rate asked for (outSampleRate, or the input's own when that is 0), halved when
    // downsampling, then moved to the nearest rate MP3 allows at the bit rate. 0 when it
    // depends on an input that cannot be read. This base knows no input file.
    virtual int OutputSampleRate(const QString &input, int outSampleRate, int outBitrate,
                                 bool downsample) const;

signals:
    void FrameEncoded(int count);
    void EncodeEnded();
    // The job failed; the message is meant for a person. No EncodeEnded follows.
    void Error(const QString &message);
};
