#include "engine/Mp3Play.h"
#include "engine/PeakTap.h"
#include "platform/Mixer.h"
#include "tests/engine_play/MonitorRecorder.h"
#include "tests/engine_play/SignalAnalysis.h"
#include "tests/engine_play/ToneMp3.h"
#include "tests/engine_server/PrivateSoundServer.h"
#include "tests/support/TestEnvironment.h"

#include <QElapsedTimer>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <algorithm>
#include <cmath>
#include <memory>

// The playback engine against a sound server of the test's own, which the test stops
// and starts: what is heard when, where the engine says playback is, and what the peak
// meter reads, compared with the sink's monitor recorded in small blocks.
class ServerTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void soundReturnsWhereTheClockIsAfterARestart();
    void playsBeforeTheServerStarts();
    void positionFollowsWhatIsHeard();
    void lastFrameReportedIsTheFilesLast();
    void steadyToneGivesSteadyPeaks();

private:
    // Starts the server and a recorder of its sink; the recorder keeps the sink
    // rendering in small blocks.
    void startServer();
    // Waits until the last tenth of a second recorded is the tone at this pitch, up to
    // the deadline; false when it never is.
    bool waitForTone(double hertz, const QElapsedTimer &since, int deadlineMs);
    void expectToneOnceServerAnswers(double hertz);
    static int lastFrameOf(const QList<int> &frames) {
        return frames.isEmpty() ? -1 : frames.last();
    }

    QTemporaryDir m_dir;
    std::unique_ptr<PrivateSoundServer> m_server;
    std::unique_ptr<MonitorRecorder> m_recorder;
    // Eight seconds: 500 Hz for four, then 2 kHz.
    QString m_twoTones;
    // Three seconds of 1 kHz at half scale.
    QString m_tone;
    QString m_shortTone;
};

namespace {
constexpr int kRate = MonitorRecorder::kRate;
constexpr double kHalfScale = 0.5 * 32767.0;

bool isTone(const std::vector<short> &samples, double hertz) {
    const size_t length = kRate / 10;
    if (samples.size() < length)
        return false;
    const size_t from = samples.size() - length;
    const double rms = SignalAnalysis::rms(samples, from, samples.size());
    const double frequency = SignalAnalysis::frequency(samples, from, samples.size(), kRate);
    return std::abs(rms / (kHalfScale / std::sqrt(2.0)) - 1.0) < 0.15 &&
           std::abs(frequency / hertz - 1.0) < 0.03;
}

// Seconds of sound recorded since the first loud sample.
double heardSeconds(const std::vector<short> &samples) {
    const auto onset = std::find_if(samples.begin(), samples.end(),
                                    [](short sample) { return std::abs(sample) > 1000; });
    return double(samples.end() - onset) / kRate;
}
} // namespace

void ServerTest::initTestCase() {
    QVERIFY(m_dir.isValid());
    m_server = std::make_unique<PrivateSoundServer>(m_dir.filePath(QStringLiteral("pulse")));
    qputenv("PULSE_SERVER", m_server->server());

    ToneMp3 twoTones;
    twoTones.seconds = 8.0;
    twoTones.frequency = 500.0;
    twoTones.secondFrequency = 2000.0;
    m_twoTones = m_dir.filePath(QStringLiteral("two-tones.mp3"));
    QVERIFY(twoTones.writeTo(m_twoTones));
    ToneMp3 tone;
    tone.seconds = 3.0;
    m_tone = m_dir.filePath(QStringLiteral("tone.mp3"));
    QVERIFY(tone.writeTo(m_tone));
    tone.seconds = 1.0;
    m_shortTone = m_dir.filePath(QStringLiteral("short.mp3"));
    QVERIFY(tone.writeTo(m_shortTone));
}

void ServerTest::startServer() {
    m_recorder.reset();
    QVERIFY2(m_server->start(), "pulseaudio does not start");
    m_recorder = std::make_unique<MonitorRecorder>();
    QVERIFY2(m_recorder->start(), "parec cannot record the null sink's monitor");
}

// Within three seconds of starting the server (which includes its start), the tone is
// heard and the peak meter reads it.
void ServerTest::expectToneOnceServerAnswers(double hertz) {
    QElapsedTimer back;
    back.start();
    startServer();
    QVERIFY2(
        waitForTone(hertz, back, 3000),
        qPrintable(
            QStringLiteral("not heard %1 ms after the server was started").arg(back.elapsed())));
    QVERIFY(std::abs(PeakTap::loudestNow()) > kHalfScale * 0.8);
}

bool ServerTest::waitForTone(double hertz, const QElapsedTimer &since, int deadlineMs) {
    return QTest::qWaitFor([&] { return isTone(m_recorder->left(), hertz); },
                           int(std::max<qint64>(0, deadlineMs - since.elapsed())));
}

void ServerTest::soundReturnsWhereTheClockIsAfterARestart() {
    startServer();
    Mp3Play engine;
    QList<int> frames;
    connect(&engine, &Mp3Play::FramePlayed, this, [&frames](int frame) { frames << frame; });
    engine.OpenFile(m_twoTones, QString());
    engine.Play();
    QElapsedTimer clock;
    clock.start();
    QVERIFY(waitForTone(500.0, clock, 3000));

    m_recorder.reset();
    m_server->stop();
    // The clock goes on without a server, into the second tone.
    const int secondTone = int(4.3 * 1000.0 / engine.FrameMs());
    QVERIFY(QTest::qWaitFor([&] { return lastFrameOf(frames) >= secondTone; }, 6000));
    QCOMPARE(PeakTap::loudestNow(), int16_t(0));

    expectToneOnceServerAnswers(2000.0);
    QVERIFY(std::is_sorted(frames.begin(), frames.end()));
}

void ServerTest::playsBeforeTheServerStarts() {
    m_recorder.reset();
    m_server->stop();
    HMIXER mixer = 0;
    QCOMPARE(mixerOpen(&mixer, 0, 0, 0, 0), MMSYSERR_NOERROR);

    Mp3Play engine;
    QList<int> frames;
    connect(&engine, &Mp3Play::FramePlayed, this, [&frames](int frame) { frames << frame; });
    engine.OpenFile(m_twoTones, QString());
    engine.Play();
    QVERIFY(QTest::qWaitFor([&] { return lastFrameOf(frames) >= 20; }, 5000));
    QCOMPARE(PeakTap::loudestNow(), int16_t(0));

    expectToneOnceServerAnswers(500.0);
}

// Measured against the sink's monitor: the frame reported is the one heard, within a
// tenth of a second, and so the clock stays exactly one second behind the sound.
void ServerTest::positionFollowsWhatIsHeard() {
    if (!m_recorder)
        startServer();
    Mp3Play engine;
    int last = -1;
    connect(&engine, &Mp3Play::FramePlayed, this, [&last](int frame) { last = frame; });
    m_recorder->clear();
    engine.OpenFile(m_tone, QString());
    engine.Play();
    for (double seconds : {1.0, 2.0}) {
        const int frame = int(std::ceil(seconds * 1000.0 / engine.FrameMs()));
        QVERIFY(QTest::qWaitFor([&] { return last >= frame; }, 5000));
        const double heard = heardSeconds(m_recorder->left());
        const double reported = last * engine.FrameMs() / 1000.0;
        qInfo("reported %.3f s, heard %.3f s", reported, heard);
        QVERIFY2(std::abs(heard - reported) < 0.1,
                 qPrintable(QStringLiteral("reported %1 s, heard %2 s").arg(reported).arg(heard)));
    }
}

void ServerTest::lastFrameReportedIsTheFilesLast() {
    if (!m_recorder)
        startServer();
    Mp3Play engine;
    QList<int> frames;
    int framesAtEnd = -1;
    connect(&engine, &Mp3Play::FramePlayed, this, [&frames](int frame) { frames << frame; });
    connect(&engine, &Mp3Play::PlayEnded, this, [&] { framesAtEnd = int(frames.size()); });
    engine.OpenFile(m_shortTone, QString());
    engine.Play();
    QVERIFY(QTest::qWaitFor([&] { return framesAtEnd >= 0; }, 5000));
    QTest::qWait(300);
    QCOMPARE(framesAtEnd, int(frames.size()));
    QCOMPARE(frames.last(), engine.TotalFrames());
}

void ServerTest::steadyToneGivesSteadyPeaks() {
    if (!m_recorder)
        startServer();
    Mp3Play engine;
    engine.OpenFile(m_tone, QString());
    engine.Play();
    QVERIFY(QTest::qWaitFor([&] { return isTone(m_recorder->left(), 1000.0); }, 3000));
    QTest::qWait(200);
    int lowest = 32768;
    int highest = 0;
    for (int tick = 0; tick < 60; ++tick) {
        const int peak = std::abs(PeakTap::loudestNow());
        lowest = std::min(lowest, peak);
        highest = std::max(highest, peak);
        QTest::qWait(16);
    }
    qInfo("peaks on a steady tone from %d to %d", lowest, highest);
    QVERIFY2(lowest > kHalfScale * 0.9 && highest < kHalfScale * 1.1,
             qPrintable(QStringLiteral("peaks from %1 to %2").arg(lowest).arg(highest)));
}

JORVANE_TEST_MAIN(ServerTest)
#include "ServerTest.moc"
