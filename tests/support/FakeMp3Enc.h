#pragma once

#include "engine/AbstractMp3Enc.h"

#include <QStringList>

// An encoder for window tests. Records every call and property write, in order, as text such as
// "OutBitrate(128000)".
class FakeMp3Enc : public AbstractMp3Enc {
    Q_OBJECT
public:
    explicit FakeMp3Enc(QStringList *log);

    short OpenFiles(const QString &input, const QString &output) override;
    void setDownsample(bool on) override;
    void setDownmix(bool on) override;
    void setOutSampleRate(int hertz) override;
    void setOutBitrate(int bitsPerSecond) override;
    short Encode() override;
    int FrameCount() const override { return frameCount; }

    int frameCount = 0;

private:
    QStringList *m_log;
};
