/*
 * Tests the engine against what a listener would hear: a recorder on the null sink's monitor
 * captures the left channel, and the tail of that recording is checked for loudness and pitch. The
 * engine's position reports, its end signal and its state are checked alongside. Most tests first
 * wait for a few reported frames, then clear the recorder, so that only the part they care about
 * gets measured. Tests that need the sound server skip without one; the others check only signals
 * and state.
 */
#include "tests/engine_play/Mp3PlayTest.h"

#include "engine/Mp3Play.h"
#include "tests/engine_play/MonitorRecorder.h"
#include "tests/engine_play/SignalAnalysis.h"
#include "tests/support/SoundServerRequirement.h"

#include <QElapsedTimer>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QTest>

#include <QThread>
#include <algorithm>

namespace {

// Every duration in seconds is turned into a count of recorded samples with this rate.
constexpr int kRate = MonitorRecorder::kRate;
// Half-scale sine: its RMS.
const double kToneRms = 0.5 * 32767.0 / std::sqrt(2.0);
// What the null sink's monitor shows for silence.
constexpr double kSilenceRms = 30.0;

// The last `seconds` of a recording.
std::pair<size_t, size_t> tail(const std::vector<short> &samples, double seconds) {
    // The wanted span in samples; the recording's own length may be shorter.
    const auto length = size_t(seconds * kRate);
    // Clamped at 0, so a recording shorter than asked for is measured whole instead of
    // underflowing.
    return {samples.size() > length ? samples.size() - length : 0, samples.size()};
}

// True for a half-scale sine near the given pitch over the recording's last `seconds`.
bool toneAt(const std::vector<short> &samples, double seconds, double hertz) {
    const auto [from, to] = tail(samples, seconds);
    const double rms = SignalAnalysis::rms(samples, from, to);
    const double frequency = SignalAnalysis::frequency(samples, from, to, kRate);
    // Within 10% of the expected level (about 11585) and within 2% of the pitch: a 1000 Hz check
    // passes anywhere between 980 and 1020 Hz.
    if (qAbs(rms / kToneRms - 1.0) < 0.1 && qAbs(frequency / hertz - 1.0) < 0.02)
        return true;
    // The measured values go into the log so a failure shows what was heard instead.
    qWarning("heard %.0f Hz at RMS %.0f", frequency, rms);
    return false;
}

// Also fails when less than 90% of the span was recorded, so a monitor that captured almost
// nothing cannot pass as silence.
bool silent(const std::vector<short> &samples, double seconds) {
    const auto [from, to] = tail(samples, seconds);
    return to - from >= size_t(seconds * kRate * 0.9) &&
           SignalAnalysis::rms(samples, from, to) < kSilenceRms;
}

} // namespace

void Mp3PlayTest::playsToneAtPitchAndLevel() {
    SKIP_WITHOUT_SOUND_SERVER(m_recorder, "no sound server: run the tests through ./test.sh");
    MonitorRecorder &recorder = *m_recorder;
    recorder.clear();
    Mp3Play engine;
    QList<int> frames;
    QList<qint64> times;
    QElapsedTimer clock;
    connect(&engine, &Mp3Play::FramePlayed, this, [&](int frame) {
        frames << frame;
        times << clock.elapsed();
    });
    QCOMPARE(engine.OpenFile(m_tone, QString()), short(0));
    QCOMPARE(engine.Play(), short(0));
    QCOMPARE(engine.State(), PlayState::Playing);
    // Reports and recording start over after the second frame, so start-up latency counts toward
    // neither the rate of reports nor the tone.
    QVERIFY(waitForFrame(engine, 2, 3000));
    frames.clear();
    times.clear();
    clock.start();
    recorder.clear();
    QTest::qWait(1000);
    const qint64 elapsed = clock.elapsed();

    QVERIFY(toneAt(recorder.left(), 0.5, 1000.0));
    // The position is read at every whole second and at least four times a second.
    QVERIFY2(frames.size() >= 4 && frames.size() <= elapsed / 20 + 2,
             qPrintable(QString::number(frames.size())));
    // Positions only move forward while playing undisturbed.
    QVERIFY(std::is_sorted(frames.begin(), frames.end()));
    // The frame heard now: the frames move as fast as the time between the reports.
    const double seconds = (frames.last() - frames.first()) * engine.FrameMs() / 1000.0;
    // Wall time between the first and last report, compared with the playing time those frames
    // cover: with 26 ms frames, 38 frames apart is 0.988 s and must lie within 0.1 s of this.
    const double between = (times.last() - times.first()) / 1000.0;
    QVERIFY2(between > 0.5 && std::abs(seconds - between) < 0.1,
             qPrintable(QStringLiteral("%1 s of frames in %2 s").arg(seconds).arg(between)));
}

void Mp3PlayTest::pauseSilencesAndResumes() {
    SKIP_WITHOUT_SOUND_SERVER(m_recorder, "no sound server: run the tests through ./test.sh");
    MonitorRecorder &recorder = *m_recorder;
    recorder.clear();
    Mp3Play engine;
    int last = -1;
    connect(&engine, &Mp3Play::FramePlayed, this, [&last](int frame) { last = frame; });
    engine.OpenFile(m_tone, QString());
    engine.Play();
    QVERIFY(waitForFrame(engine, 10, 3000));

    QCOMPARE(engine.Pause(), short(0));
    QCOMPARE(engine.State(), PlayState::Paused);
    // Reports already on their way before the pause arrive in this wait, so `pausedAt` is the
    // final position.
    QTest::qWait(200);
    const int pausedAt = last;
    recorder.clear();
    QTest::qWait(500);
    QVERIFY(silent(recorder.left(), 0.4));
    // No report moved the position while paused.
    QCOMPARE(last, pausedAt);

    // Reports come at the pace the screen needs, so the first one after resuming may be
    // a while later; what it reports must not run ahead of the time since resuming.
    QElapsedTimer sinceResume;
    sinceResume.start();
    QCOMPARE(engine.Pause(), short(0));
    QCOMPARE(engine.State(), PlayState::Playing);
    QVERIFY(waitForFrame(engine, pausedAt + 1, 2000));
    // Positive when the reports claim more playing time than has passed since resuming.
    const double aheadMs = (last - pausedAt) * engine.FrameMs() - sinceResume.elapsed();
    QVERIFY2(aheadMs < 100.0, qPrintable(QStringLiteral("%1 ms ahead").arg(aheadMs)));
    QTest::qWait(500);
    QVERIFY(toneAt(recorder.left(), 0.3, 1000.0));
}

void Mp3PlayTest::volumeZeroIsSilent() {
    SKIP_WITHOUT_SOUND_SERVER(m_recorder, "no sound server: run the tests through ./test.sh");
    MonitorRecorder &recorder = *m_recorder;
    recorder.clear();
    Mp3Play engine;
    // Out-of-range values are clamped to 0..100 rather than refused.
    QCOMPARE(engine.SetVolume(150, -5), short(0));
    QCOMPARE(engine.VolumeLeft(), short(100));
    QCOMPARE(engine.VolumeRight(), short(0));
    // Set before playing, so the tone is silent from its first sample.
    engine.SetVolume(0, 0);
    engine.OpenFile(m_tone, QString());
    engine.Play();
    QVERIFY(waitForFrame(engine, 5, 3000));
    recorder.clear();
    QTest::qWait(600);
    QVERIFY(silent(recorder.left(), 0.5));

    engine.SetVolume(100, 100);
    QTest::qWait(600);
    // The new volume applies to a file already playing.
    QVERIFY(toneAt(recorder.left(), 0.2, 1000.0));
}

void Mp3PlayTest::seekMovesPlayback() {
    SKIP_WITHOUT_SOUND_SERVER(m_recorder, "no sound server: run the tests through ./test.sh");
    MonitorRecorder &recorder = *m_recorder;
    recorder.clear();
    ToneMp3 tone;
    tone.seconds = 4.0;
    tone.frequency = 500.0;
    tone.secondFrequency = 2000.0;
    const QString file = fixture(QStringLiteral("two-tones.mp3"), tone);
    Mp3Play engine;
    engine.OpenFile(file, QString());
    engine.Play();
    QVERIFY(waitForFrame(engine, 10, 3000));
    QVERIFY(toneAt(recorder.left(), 0.1, 500.0));

    QList<int> frames;
    connect(&engine, &Mp3Play::FramePlayed, this, [&frames](int frame) { frames << frame; });
    // Three quarters through, inside the part holding the second tone.
    const int target = engine.TotalFrames() * 3 / 4;
    // Events from before the seek pile up meanwhile; none of them may show.
    QThread::msleep(100);
    QCOMPARE(engine.Seek(target), short(0));
    // Sound written before the seek plays out in this wait; only after it does the recording start
    // over.
    QTest::qWait(200);
    recorder.clear();
    QTest::qWait(300);
    QVERIFY(toneAt(recorder.left(), 0.2, 2000.0));
    QVERIFY(!frames.isEmpty());
    // The first report after the seek is at the target or a few frames past it, never an earlier
    // position.
    QVERIFY2(frames.first() >= target && frames.first() <= target + 5,
             qPrintable(QString::number(frames.first())));
    QVERIFY(std::is_sorted(frames.begin(), frames.end()));
}

void Mp3PlayTest::seekOutsideTheFile() {
    Mp3Play engine;
    QList<int> frames;
    connect(&engine, &Mp3Play::FramePlayed, this, [&frames](int frame) { frames << frame; });
    QSignalSpy ended(&engine, &Mp3Play::PlayEnded);
    engine.OpenFile(m_tone, QString());
    engine.Play();
    QVERIFY(waitForFrame(engine, 20, 3000));

    frames.clear();
    // A negative target plays from the start instead of failing or stopping.
    engine.Seek(-100);
    QTRY_VERIFY_WITH_TIMEOUT(!frames.isEmpty(), 2000);
    QVERIFY2(frames.first() < 5, qPrintable(QString::number(frames.first())));
    QCOMPARE(engine.State(), PlayState::Playing);

    // Seeking to the total frame count ends playback just as reaching the end would.
    engine.Seek(engine.TotalFrames());
    QTRY_COMPARE_WITH_TIMEOUT(ended.count(), 1, 2000);
    QCOMPARE(engine.State(), PlayState::Stopped);
    // The wait gives a second end signal time to appear, and none may.
    QTest::qWait(300);
    QCOMPARE(ended.count(), 1);
}

void Mp3PlayTest::playEndedOnceAfterLastSample() {
    ToneMp3 tone;
    tone.seconds = 1.0;
    const QString file = fixture(QStringLiteral("one-second.mp3"), tone);
    SKIP_WITHOUT_SOUND_SERVER(m_recorder, "no sound server: run the tests through ./test.sh");
    MonitorRecorder &recorder = *m_recorder;
    recorder.clear();
    Mp3Play engine;
    int last = -1;
    connect(&engine, &Mp3Play::FramePlayed, this, [&last](int frame) { last = frame; });
    QSignalSpy ended(&engine, &Mp3Play::PlayEnded);
    engine.OpenFile(file, QString());
    QElapsedTimer clock;
    clock.start();
    engine.Play();
    QTRY_COMPARE_WITH_TIMEOUT(ended.count(), 1, 5000);
    // The end comes no sooner than the one second of sound, so it is not raised when the last
    // sample is merely written.
    QVERIFY2(clock.elapsed() >= 950, qPrintable(QString::number(clock.elapsed())));
    QCOMPARE(engine.State(), PlayState::Stopped);
    // The reports reached within three frames of the file's end before it ended.
    QVERIFY2(last >= engine.TotalFrames() - 3, qPrintable(QString::number(last)));
    QTest::qWait(500);
    QCOMPARE(ended.count(), 1);
    QVERIFY(silent(recorder.left(), 0.3));
}

void Mp3PlayTest::reopeningStartsAgain() {
    Mp3Play engine;
    engine.OpenFile(m_tone, QString());
    engine.Play();
    QVERIFY(waitForFrame(engine, 30, 3000));

    QList<int> frames;
    connect(&engine, &Mp3Play::FramePlayed, this, [&frames](int frame) { frames << frame; });
    // Opening again while playing stops, and a later Play starts from the beginning.
    QCOMPARE(engine.OpenFile(m_tone, QString()), short(0));
    QCOMPARE(engine.State(), PlayState::Stopped);
    engine.Play();
    QTRY_VERIFY_WITH_TIMEOUT(!frames.isEmpty(), 2000);
    QVERIFY2(frames.first() < 5, qPrintable(QString::number(frames.first())));
}

void Mp3PlayTest::lateEventsOfEarlierFileAreDropped() {
    ToneMp3 tone;
    tone.seconds = 0.3;
    const QString file = fixture(QStringLiteral("short.mp3"), tone);
    Mp3Play engine;
    QCOMPARE(engine.OpenFile(file, QString()), short(0));
    engine.Play();
    QVERIFY(waitForFrame(engine, 1, 3000));
    // The file plays to its end while this thread sleeps: its last frames and its end
    // wait in the queue when the next file is opened.
    QThread::msleep(800);
    QSignalSpy frames(&engine, &Mp3Play::FramePlayed);
    QSignalSpy ended(&engine, &Mp3Play::PlayEnded);
    QCOMPARE(engine.OpenFile(m_tone, QString()), short(0));
    QTest::qWait(300);
    // Queued events of the earlier file are dropped rather than shown for the new one.
    QCOMPARE(frames.count(), 0);
    QCOMPARE(ended.count(), 0);
    QCOMPARE(engine.State(), PlayState::Stopped);
}

void Mp3PlayTest::stopSilencesAtOnce() {
    SKIP_WITHOUT_SOUND_SERVER(m_recorder, "no sound server: run the tests through ./test.sh");
    MonitorRecorder &recorder = *m_recorder;
    recorder.clear();
    Mp3Play engine;
    QSignalSpy ended(&engine, &Mp3Play::PlayEnded);
    engine.OpenFile(m_tone, QString());
    engine.Play();
    QVERIFY(waitForFrame(engine, 10, 3000));
    QSignalSpy frames(&engine, &Mp3Play::FramePlayed);
    // Reports pile up as in the seek test; the spy shows that none of them show after Stop.
    QThread::msleep(100);
    QCOMPARE(engine.Stop(), short(0));
    QCOMPARE(engine.State(), PlayState::Stopped);
    QTest::qWait(100);
    recorder.clear();
    QTest::qWait(400);
    QVERIFY(silent(recorder.left(), 0.3));
    QCOMPARE(frames.count(), 0);
    QCOMPARE(ended.count(), 0);

    QList<int> restart;
    connect(&engine, &Mp3Play::FramePlayed, this, [&restart](int frame) { restart << frame; });
    engine.Play();
    QTRY_VERIFY_WITH_TIMEOUT(!restart.isEmpty(), 2000);
    // Play after Stop starts again from the beginning, not from where it stopped.
    QVERIFY(restart.first() < 5);
}

void Mp3PlayTest::playsSilentlyWithoutSoundServer() {
    const QByteArray server = qgetenv("PULSE_SERVER");
    // The guard puts the variable back even when a check below fails and the test returns early.
    auto restore = qScopeGuard([server] {
        if (server.isNull())
            qunsetenv("PULSE_SERVER");
        else
            qputenv("PULSE_SERVER", server);
    });
    // A socket that does not exist, so no sound server can be reached.
    qputenv("PULSE_SERVER", QFile::encodeName(QStringLiteral("unix:") + path("no-server")));

    ToneMp3 tone;
    tone.seconds = 1.0;
    const QString file = fixture(QStringLiteral("unheard.mp3"), tone);
    Mp3Play engine;
    QList<int> frames;
    connect(&engine, &Mp3Play::FramePlayed, this, [&frames](int frame) { frames << frame; });
    QSignalSpy ended(&engine, &Mp3Play::PlayEnded);
    engine.OpenFile(file, QString());
    QElapsedTimer clock;
    clock.start();
    engine.Play();
    QTRY_COMPARE_WITH_TIMEOUT(ended.count(), 1, 5000);
    const qint64 elapsed = clock.elapsed();
    // With no server, playback is still paced at about real time rather than ending at once or
    // hanging.
    QVERIFY2(elapsed >= 950 && elapsed < 2500, qPrintable(QString::number(elapsed)));
    QVERIFY(frames.size() >= 4);
    // The last report is exactly the end of the file.
    QCOMPARE(frames.last(), engine.TotalFrames());
    QCOMPARE(engine.State(), PlayState::Stopped);
}

void Mp3PlayTest::monoPlaysAtPitchAndLength_data() {
    QTest::addColumn<ToneMp3>("tone");
    // The rows change one tone one field at a time: the 48 kHz row keeps 32 kbps and one channel,
    // and the last row turns VBR off again.
    ToneMp3 tone;
    tone.seconds = 1.0;
    tone.channels = 1;
    tone.sampleRate = 11025;
    tone.bitrateKbps = 32;
    QTest::newRow("11.025 kHz mono CBR") << tone;
    tone.sampleRate = 48000;
    tone.vbr = true;
    QTest::newRow("48 kHz mono VBR") << tone;
    tone.sampleRate = 22050;
    tone.channels = 2;
    tone.vbr = false;
    tone.bitrateKbps = 64;
    QTest::newRow("22.05 kHz stereo CBR") << tone;
}

// A one-second tone is heard at its own pitch, for about a second.
void Mp3PlayTest::monoPlaysAtPitchAndLength() {
    SKIP_WITHOUT_SOUND_SERVER(m_recorder, "no sound server: run the tests through ./test.sh");
    QFETCH(ToneMp3, tone);
    const QString file = fixture(QStringLiteral("short.mp3"), tone);
    MonitorRecorder &recorder = *m_recorder;
    Mp3Play engine;
    QSignalSpy ended(&engine, &Mp3Play::PlayEnded);
    QCOMPARE(engine.OpenFile(file, QString()), short(0));
    recorder.clear();
    QCOMPARE(engine.Play(), short(0));
    QVERIFY(ended.wait(5000));
    QTest::qWait(300);

    const std::vector<short> heard = recorder.left();
    // Well above silence and below the tone's peak of about 16383, so only the tone counts.
    const auto loud = [](short sample) {
        return qAbs(int(sample)) > 4000;
    };
    const auto first = std::find_if(heard.begin(), heard.end(), loud);
    const auto last = std::find_if(heard.rbegin(), heard.rend(), loud);
    QVERIFY(first != heard.end());
    const size_t from = size_t(first - heard.begin());
    // One past the last loud sample, so `to - from` is the length the tone was heard.
    const size_t to = heard.size() - size_t(last - heard.rbegin());
    const double seconds = double(to - from) / kRate;
    // A stall of the sound server under load may stretch it a little, never shorten it.
    QVERIFY2(seconds > tone.seconds - 0.05 && seconds < tone.seconds + 0.3,
             qPrintable(QString::number(seconds)));
    // A tenth of a second is dropped at either end, so onset and fade do not skew the pitch.
    const double hertz =
        SignalAnalysis::frequency(heard, from + kRate / 10, to - kRate / 10, kRate);
    QVERIFY2(qAbs(hertz / tone.frequency - 1.0) < 0.03, qPrintable(QString::number(hertz)));
}

// The clock and seeking reach into a stream joined on behind the first.
void Mp3PlayTest::seekIntoJoinedStream() {
    SKIP_WITHOUT_SOUND_SERVER(m_recorder, "no sound server: run the tests through ./test.sh");
    MonitorRecorder &recorder = *m_recorder;
    Mp3Play engine;
    QSignalSpy ended(&engine, &Mp3Play::PlayEnded);
    QCOMPARE(engine.OpenFile(m_joined, QString()), short(0));
    engine.Play();
    QVERIFY(waitForFrame(engine, 5, 3000));
    // Forty frames before the end of the joined file, inside the stream joined on behind the
    // first.
    const int target = m_joinedFrames - 40;
    QCOMPARE(engine.Seek(target), short(0));
    // Reports moving ten frames past the target show the clock runs on in the joined stream.
    QVERIFY(waitForFrame(engine, target + 10, 3000));
    recorder.clear();
    QTest::qWait(300);
    QVERIFY(toneAt(recorder.left(), 0.25, 1500.0));
    QVERIFY(ended.wait(3000));
}
