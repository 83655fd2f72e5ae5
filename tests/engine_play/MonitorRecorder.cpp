/*
 * Runs parec as a child process that records the sink's monitor as raw interleaved 16-bit stereo.
 * collect appends whatever parec has printed so far to m_data, and each public method collects
 * first. start waits for data to arrive, clear drops it, and left keeps every other sample.
 */
#include "tests/engine_play/MonitorRecorder.h"

#include <QTest>

MonitorRecorder::~MonitorRecorder() {
    if (m_process.state() != QProcess::NotRunning) {
        // Asks parec to end, kills it after 3 s, then waits again so the process has ended before
        // QProcess is destroyed.
        m_process.terminate();
        if (!m_process.waitForFinished(3000))
            m_process.kill();
        m_process.waitForFinished(3000);
    }
}

bool MonitorRecorder::start() {
    m_process.start(QStringLiteral("parec"),
                    {QStringLiteral("--device=jorvane_null.monitor"),
                     QStringLiteral("--latency-msec=10"), QStringLiteral("--raw"),
                     QStringLiteral("--format=s16le"), QStringLiteral("--rate=%1").arg(kRate),
                     QStringLiteral("--channels=2")});
    if (!m_process.waitForStarted(5000))
        return false;
    // Polls up to 250 times at 20 ms, about 5 s, until 4 * 44100 / 10 = 17640 bytes have arrived,
    // which is a tenth of a second of 4-byte frames.
    for (int i = 0; i < 250 && m_data.size() < 4 * kRate / 10; ++i) {
        QTest::qWait(20);
        collect();
    }
    return m_data.size() >= 4 * kRate / 10;
}

void MonitorRecorder::collect() {
    m_data.append(m_process.readAllStandardOutput());
}

void MonitorRecorder::clear() {
    collect();
    m_data.clear();
}

std::vector<short> MonitorRecorder::left() {
    collect();
    const auto *samples = reinterpret_cast<const short *>(m_data.constData());
    // Each stereo frame is 4 bytes; a trailing partial frame is left out.
    std::vector<short> channel(size_t(m_data.size() / 4));
    for (size_t i = 0; i < channel.size(); ++i)
        channel[i] = samples[2 * i];
    return channel;
}
