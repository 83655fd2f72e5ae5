#pragma once

#include <QByteArray>
#include <QProcess>
#include <vector>

// Records what the private null sink plays, through parec on its monitor, as 44.1 kHz
// 16-bit stereo. A small recording latency also keeps the sink rendering in small
// steps, so that what was played shows up promptly. Used on the test's thread only.
class MonitorRecorder {
public:
    static constexpr int kRate = 44100;

    ~MonitorRecorder();
    // Waits until samples flow; false when the recorder cannot run.
    bool start();
    // Forgets what was recorded so far.
    void clear();
    // The left channel of everything recorded since the start or the last clear.
    std::vector<short> left();

private:
    void collect();

    QProcess m_process;
    QByteArray m_data;
};
