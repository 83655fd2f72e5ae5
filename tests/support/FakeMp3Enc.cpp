/*
 * Records each encoder call and property write as one text entry in the shared log, with flags
 * written as true or false, and reports success (0) from OpenFiles and Encode without reading or
 * writing any file.
 */
#include "tests/support/FakeMp3Enc.h"

namespace {
// Spells a flag as a word, so an entry reads Downsample(true) rather than a number.
QString flag(bool on) {
    return on ? QStringLiteral("true") : QStringLiteral("false");
}
} // namespace

FakeMp3Enc::FakeMp3Enc(QStringList *log) : m_log(log) {}

short FakeMp3Enc::OpenFiles(const QString &input, const QString &output) {
    *m_log << QStringLiteral("OpenFiles(%1,%2)").arg(input, output);
    return 0;
}

void FakeMp3Enc::setDownsample(bool on) {
    *m_log << QStringLiteral("Downsample(%1)").arg(flag(on));
}

void FakeMp3Enc::setDownmix(bool on) {
    *m_log << QStringLiteral("Downmix(%1)").arg(flag(on));
}

void FakeMp3Enc::setOutSampleRate(int hertz) {
    *m_log << QStringLiteral("OutSampleRate(%1)").arg(hertz);
}

void FakeMp3Enc::setOutBitrate(int bitsPerSecond) {
    *m_log << QStringLiteral("OutBitrate(%1)").arg(bitsPerSecond);
}

short FakeMp3Enc::Encode() {
    *m_log << QStringLiteral("Encode");
    return 0;
}
