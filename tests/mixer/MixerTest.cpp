#include "platform/Mixer.h"
#include "engine/Mp3Play.h"
#include "engine/PeakTap.h"
#include "engine/PulseConnection.h"
#include "platform/MixerLookup.h"
#include "tests/engine_play/MonitorRecorder.h"
#include "tests/engine_play/ToneMp3.h"
#include "tests/support/SoundServerRequirement.h"
#include "tests/support/TestEnvironment.h"

#include <QFile>
#include <QScopeGuard>
#include <QTemporaryDir>

#include <cstdlib>
#include <memory>
#include <vector>

// The mixer calls the level meter makes, and the peak tap behind them.
class MixerTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void openWithOrWithoutSoundServer();
    void peakMeterExistsWithAnEngine();
    void otherLinesAndControlsAreRefused();
    void tapReadsWhatIsHeardNow();
    void peakFollowsPlayback();

private:
    static std::int32_t readPeak(HMIXER mixer, const MIXERCONTROL &control);

    // Owns the tone file for the whole run, so every case can play the same file.
    QTemporaryDir m_dir;
    QString m_tone;
    // Keeps the null sink rendering in small steps, as a desktop's sound card would.
    std::unique_ptr<MonitorRecorder> m_recorder;
};

// Reads one 32-bit value for the control. The value starts at 12345, and the same number comes
// back when the call fails, so a test comparing with 12345 learns that the read was refused, while
// a successful read overwrites it.
std::int32_t MixerTest::readPeak(HMIXER mixer, const MIXERCONTROL &control) {
    std::int32_t value = 12345;
    MIXERCONTROLDETAILS details;
    details.cbStruct = 24;
    details.cChannels = 1;
    details.cbDetails = 4;
    details.paDetails = &value;
    details.dwControlID = control.dwControlID;
    details.cMultipleItems = control.cMultipleItems;
    if (mixerGetControlDetailsA(mixer, &details, MIXER_GETCONTROLDETAILSF_VALUE) != 0)
        return 12345;
    return value;
}

void MixerTest::initTestCase() {
    QVERIFY(m_dir.isValid());
    ToneMp3 tone;
    tone.seconds = 5.0;
    m_tone = m_dir.filePath(QStringLiteral("tone.mp3"));
    QVERIFY(tone.writeTo(m_tone));
    // The recorder starts only when a server answers within 2000 ms, and the cases that need it
    // skip in the same situation where it is absent.
    if (PulseConnection::serverReachable(2000)) {
        m_recorder = std::make_unique<MonitorRecorder>();
        QVERIFY(m_recorder->start());
    }
}

// The engine plays with or without a sound server, so device 0 exists either way: a
// player started just before the server keeps its start-up.
void MixerTest::openWithOrWithoutSoundServer() {
    HMIXER mixer = 0;
    // Device 1 and a nonzero last argument are refused, and neither failure writes a handle, which
    // the comparison with 0 confirms.
    QCOMPARE(mixerOpen(&mixer, 1, 0, 0, 0), MMSYSERR_BADDEVICEID);
    QCOMPARE(mixerOpen(&mixer, 0, 0, 0, 1), MMSYSERR_INVALFLAG);
    QCOMPARE(mixer, HMIXER(0));

    const QByteArray server = qgetenv("PULSE_SERVER");
    // The guard restores PULSE_SERVER, or unsets it when it was unset, even when a comparison
    // below fails and returns early, so later cases still reach the real server.
    auto restore = qScopeGuard([server] {
        if (server.isNull())
            qunsetenv("PULSE_SERVER");
        else
            qputenv("PULSE_SERVER", server);
    });
    // Points the client at a socket inside the temporary folder that nothing listens on, so
    // opening device 0 must succeed with no server at all.
    qputenv("PULSE_SERVER", QFile::encodeName(QStringLiteral("unix:") +
                                              m_dir.filePath(QStringLiteral("no-server"))));
    QCOMPARE(mixerOpen(&mixer, 0, 0, 0, 0), MMSYSERR_NOERROR);
    QVERIFY(mixer != 0);
}

void MixerTest::peakMeterExistsWithAnEngine() {
    SKIP_WITHOUT_SOUND_SERVER(PulseConnection::serverReachable(2000),
                              "no sound server: run the tests through ./test.sh");
    HMIXER mixer = 0;
    QCOMPARE(mixerOpen(&mixer, 0, 0, 0, 0), MMSYSERR_NOERROR);

    MIXERCONTROL control;
    // A marker: the failed lookup must leave the control untouched, so 77 has to survive it.
    control.dwControlID = 77;
    QVERIFY(!FindMixerControl(mixer, MIXERLINE_COMPONENTTYPE_SRC_WAVEOUT,
                              MIXERCONTROL_CONTROLTYPE_PEAKMETER, control));
    QCOMPARE(control.dwControlID, 77u);

    auto engine = std::make_unique<Mp3Play>();
    QVERIFY(FindMixerControl(mixer, MIXERLINE_COMPONENTTYPE_SRC_WAVEOUT,
                             MIXERCONTROL_CONTROLTYPE_PEAKMETER, control));
    QCOMPARE(control.dwControlType, MIXERCONTROL_CONTROLTYPE_PEAKMETER);
    QCOMPARE(control.cMultipleItems, 0u);
    // With nothing playing, the meter reads 0 rather than the refusal marker.
    QCOMPARE(readPeak(mixer, control), 0);

    // Once the engine is gone, the same control no longer reads.
    engine.reset();
    QCOMPARE(readPeak(mixer, control), 12345);
}

void MixerTest::otherLinesAndControlsAreRefused() {
    SKIP_WITHOUT_SOUND_SERVER(PulseConnection::serverReachable(2000),
                              "no sound server: run the tests through ./test.sh");
    HMIXER mixer = 0;
    QCOMPARE(mixerOpen(&mixer, 0, 0, 0, 0), MMSYSERR_NOERROR);
    Mp3Play engine;

    MIXERLINE line;
    line.cbStruct = 168;
    line.dwComponentType = 4; // the speakers' destination line
    QCOMPARE(mixerGetLineInfoA(mixer, &line, MIXER_GETLINEINFOF_COMPONENTTYPE), MIXERR_INVALLINE);
    line.dwComponentType = MIXERLINE_COMPONENTTYPE_SRC_WAVEOUT;
    // mixer + 1 stands for a handle that was never opened.
    QCOMPARE(mixerGetLineInfoA(mixer + 1, &line, MIXER_GETLINEINFOF_COMPONENTTYPE),
             MMSYSERR_INVALHANDLE);

    MIXERCONTROL control;
    QVERIFY(!FindMixerControl(mixer, MIXERLINE_COMPONENTTYPE_SRC_WAVEOUT, 0x50030001, control));
    QVERIFY(FindMixerControl(mixer, MIXERLINE_COMPONENTTYPE_SRC_WAVEOUT,
                             MIXERCONTROL_CONTROLTYPE_PEAKMETER, control));
    MIXERCONTROL wrong = control;
    // A control ID one past the meter's own is refused.
    wrong.dwControlID += 1;
    QCOMPARE(readPeak(mixer, wrong), 12345);
}

void MixerTest::tapReadsWhatIsHeardNow() {
    PeakTap tap;
    tap.restart(1000);
    std::vector<int16_t> quiet(2 * 1000, 100);
    std::vector<int16_t> loud(2 * 1000, 20000);
    // One sample of the loud block, frame 490 on channel 0, holds the most negative value. It must
    // win over 20000, so the peak keeps its sign instead of reporting a magnitude.
    loud[2 * 490] = -32768;
    tap.append(quiet.data(), 1000, 2);
    tap.append(loud.data(), 1000, 2);

    // Written but not heard yet: the loud second is still ahead.
    tap.setHeard(500, false);
    QCOMPARE(tap.peakNow(), int16_t(0));
    // With the second argument true, the first 500 frames count as heard, and the peak is the
    // quiet block's 100.
    tap.setHeard(500, true);
    QCOMPARE(tap.peakNow(), int16_t(100));
    // By 1500 frames heard, frame 1490, which is 490 into the loud block, is included.
    tap.setHeard(1500, true);
    QCOMPARE(tap.peakNow(), int16_t(-32768));
    // The static reading gives the same sample as this tap's own peak.
    QCOMPARE(PeakTap::loudestNow(), int16_t(-32768));
    tap.silence();
    QCOMPARE(tap.peakNow(), int16_t(0));
}

void MixerTest::peakFollowsPlayback() {
    SKIP_WITHOUT_SOUND_SERVER(PulseConnection::serverReachable(2000),
                              "no sound server: run the tests through ./test.sh");
    HMIXER mixer = 0;
    QCOMPARE(mixerOpen(&mixer, 0, 0, 0, 0), MMSYSERR_NOERROR);
    Mp3Play engine;
    MIXERCONTROL control;
    QVERIFY(FindMixerControl(mixer, MIXERLINE_COMPONENTTYPE_SRC_WAVEOUT,
                             MIXERCONTROL_CONTROLTYPE_PEAKMETER, control));

    // Takes twelve readings 16 ms apart, about 192 ms in all, and keeps the largest magnitude, so
    // a single reading between renders cannot decide the result.
    auto loudest = [&] {
        int peak = 0;
        for (int tick = 0; tick < 12; ++tick) {
            peak = std::max(peak, std::abs(readPeak(mixer, control)));
            QTest::qWait(16);
        }
        return peak;
    };
    int heard = -1;
    connect(&engine, &Mp3Play::FramePlayed, this, [&heard](int frame) { heard = frame; });
    engine.OpenFile(m_tone, QString());
    engine.Play();
    // Waits until frame 10 has been heard, so the meter has sound to read.
    QTRY_VERIFY_WITH_TIMEOUT(heard >= 10, 3000);
    const int playing = loudest();
    // The tone's peak must land in this band, and the message shows the value read when it does
    // not.
    QVERIFY2(playing > 14500 && playing < 18500, qPrintable(QString::number(playing)));

    engine.Pause();
    QTest::qWait(100);
    QCOMPARE(loudest(), 0);
    // A second Pause resumes play, and 300 ms gives the sound time to be heard again.
    engine.Pause();
    QTest::qWait(300);
    QVERIFY(loudest() > 14500);

    engine.SetVolume(50, 50);
    QTest::qWait(500);
    const int half = loudest();
    // Half volume on both channels must bring the peak into this lower band.
    QVERIFY2(half > 1500 && half < 2600, qPrintable(QString::number(half)));

    engine.Stop();
    // After Stop, the meter falls back to 0.
    QTest::qWait(20);
    QCOMPARE(loudest(), 0);
}

JORVANE_TEST_MAIN(MixerTest)

#include "MixerTest.moc"
