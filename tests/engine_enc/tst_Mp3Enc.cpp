/*
 * Tests the MP3 encoder engine and the format choice it relies on. formatResolution checks
 * Mp3Format::resolve from a table. roundTrip encodes tone WAVs, decodes them back through Mp3Play
 * and compares length, pitch and level using AudioFixture. Other tests cover the progress signal,
 * truncated input, single unmeasurable samples, bad paths and failed writes, destroying the engine
 * mid-job and replacing a running job. Every job follows the order OpenFiles, optional setters,
 * then Encode, and encodeAndWait runs that last step while collecting the engine's signals.
 */
#include "AudioFixture.h"
#include "engine/Mp3Enc.h"
#include "engine/Mp3Format.h"
#include "engine/Mp3Play.h"
#include "tests/support/TestEnvironment.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <cmath>
#include <csignal>
#include <limits>
#include <sndfile.h>
#include <sys/resource.h>
#include <unistd.h>

using namespace AudioFixture;

namespace {

// An empty path, a missing file and an unreadable file all give an empty array, so all three
// compare equal.
QByteArray contents(const QString &path) {
    if (path.isEmpty())
        return {};
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void writeFile(const QString &path, const QByteArray &data) {
    QFile file(path);
    // A failing check here returns only from this helper; the test is marked failed, but the
    // caller carries on.
    QVERIFY(file.open(QIODevice::WriteOnly));
    QCOMPARE(file.write(data), data.size());
}

// What one job reported, once it ended or failed (or 30 s passed).
struct Outcome {
    // First argument of each FrameEncoded signal, in the order received.
    QList<int> progress;
    // Number of EncodeEnded signals; a well-behaved job gives exactly 1 on success and 0 on
    // failure.
    int ended = 0;
    // Message of each Error signal.
    QStringList errors;
};

// The spies are connected before Encode, so signals emitted inside Encode itself are caught as
// well.
Outcome encodeAndWait(Mp3Enc &engine) {
    QSignalSpy progress(&engine, &Mp3Enc::FrameEncoded);
    QSignalSpy ended(&engine, &Mp3Enc::EncodeEnded);
    QSignalSpy errors(&engine, &Mp3Enc::Error);
    engine.Encode();
    // On timeout the empty Outcome (ended 0, no errors) is returned, which fails the checks of
    // both successful and failing cases.
    if (!QTest::qWaitFor([&] { return ended.count() + errors.count() > 0; }, 30000))
        return {};
    // Anything still queued (a second end, an error after the end) would show here.
    QTest::qWait(50);
    Outcome outcome;
    for (const auto &args : progress)
        outcome.progress << args.at(0).toInt();
    outcome.ended = int(ended.count());
    for (const auto &args : errors)
        outcome.errors << args.at(0).toString();
    return outcome;
}

} // namespace

class TestMp3Enc : public QObject {
    Q_OBJECT

private slots:
    void init();
    void formatResolution_data();
    void formatResolution();
    void roundTrip_data();
    void roundTrip();
    void progressEndsOnTheExactFrameCount();
    void truncatedWavEncodesWhatIsThere();
    void unmeasurableFloatSamplesAreMadeSafe_data();
    void unmeasurableFloatSamplesAreMadeSafe();
    void badInputs_data();
    void badInputs();
    void destroyingMidJobStopsAndLeavesNothing();
    void secondEncodeReplacesTheRunningJob();

private:
    // Blanks and letters outside ASCII in every path the engine sees.
    QString path(const QString &name) const { return m_dir->filePath(name); }
    // Recreated by init for every test; replacing the pointer destroys the previous QTemporaryDir,
    // which removes its directory.
    std::unique_ptr<QTemporaryDir> m_dir;
};

void TestMp3Enc::init() {
    // QTemporaryDir replaces the trailing XXXXXX with random characters, so each test gets a new
    // directory.
    m_dir = std::make_unique<QTemporaryDir>(QDir::tempPath() + u"/enc test Ünïcødé XXXXXX"_qs);
    QVERIFY(m_dir->isValid());
}

// Columns: input rate and channels, requested rate (0 keeps the input's), requested bit rate in
// bit/s, the two flags, then the expected rate, kbps and channels.
void TestMp3Enc::formatResolution_data() {
    QTest::addColumn<int>("inputRate");
    QTest::addColumn<int>("inputChannels");
    QTest::addColumn<int>("outRate");
    QTest::addColumn<int>("outBitrate");
    QTest::addColumn<bool>("downsample");
    QTest::addColumn<bool>("downmix");
    QTest::addColumn<int>("rate");
    QTest::addColumn<int>("kbps");
    QTest::addColumn<int>("channels");

    QTest::newRow("input rate kept")
        << 44100 << 2 << 0 << 128000 << false << false << 44100 << 128 << 2;
    QTest::newRow("rate written") << 44100 << 2 << 32000 << 128000 << false << false << 32000 << 128
                                  << 2;
    QTest::newRow("downsample halves")
        << 44100 << 2 << 0 << 128000 << true << false << 22050 << 128 << 2;
    QTest::newRow("downsample of a written rate")
        << 44100 << 2 << 48000 << 96000 << true << false << 24000 << 96 << 2;
    // Halving 44100 would give 22050, but at 192 kbps this row expects 32000.
    QTest::newRow("half rate not allowed at 192")
        << 44100 << 2 << 0 << 192000 << true << false << 32000 << 192 << 2;
    QTest::newRow("96 kHz input") << 96000 << 2 << 0 << 128000 << false << false << 48000 << 128
                                  << 2;
    QTest::newRow("8 kHz input at 320")
        << 8000 << 1 << 0 << 320000 << false << false << 32000 << 320 << 1;
    QTest::newRow("8 kHz input at 32")
        << 8000 << 1 << 0 << 32000 << false << false << 8000 << 32 << 1;
    QTest::newRow("odd rate") << 44000 << 2 << 0 << 128000 << false << false << 44100 << 128 << 2;
    // 100000 bit/s is not a listed rate; this row expects 96 kbps.
    QTest::newRow("odd bit rate") << 44100 << 2 << 0 << 100000 << false << false << 44100 << 96
                                  << 2;
    // 144 kbps is expected to pull the rate down to 24000.
    QTest::newRow("bit rate only LSF has")
        << 44100 << 2 << 0 << 144000 << false << false << 24000 << 144 << 2;
    QTest::newRow("bit rate unset") << 44100 << 2 << 0 << 0 << false << false << 44100 << 128 << 2;
    QTest::newRow("bit rate too high")
        << 44100 << 2 << 0 << 1000000 << false << false << 44100 << 320 << 2;
    QTest::newRow("downmix") << 48000 << 2 << 0 << 128000 << false << true << 48000 << 128 << 1;
    // Chosen, halved, then snapped at the bit rate: a halved rate MP3 does not allow at
    // that bit rate comes back up to the nearest one it does.
    QTest::newRow("32 kHz halved at 96")
        << 48000 << 2 << 32000 << 96000 << true << false << 16000 << 96 << 2;
    QTest::newRow("32 kHz halved at 192")
        << 22050 << 2 << 32000 << 192000 << true << false << 32000 << 192 << 2;
}

// Checks only the resolved format; no files are involved.
void TestMp3Enc::formatResolution() {
    QFETCH(int, inputRate);
    QFETCH(int, inputChannels);
    QFETCH(int, outRate);
    QFETCH(int, outBitrate);
    QFETCH(bool, downsample);
    QFETCH(bool, downmix);
    const Mp3Format format =
        Mp3Format::resolve(inputRate, inputChannels, outRate, outBitrate, downsample, downmix);
    // QTEST compares against the named column of the current data row.
    QTEST(format.sampleRate, "rate");
    QTEST(format.kbps, "kbps");
    QTEST(format.channels, "channels");
}

// Same columns as formatResolution, with the libsndfile sample subtype of the input first.
void TestMp3Enc::roundTrip_data() {
    QTest::addColumn<int>("subtype");
    QTest::addColumn<int>("inputRate");
    QTest::addColumn<int>("inputChannels");
    QTest::addColumn<int>("outRate");
    QTest::addColumn<int>("outBitrate");
    QTest::addColumn<bool>("downsample");
    QTest::addColumn<bool>("downmix");
    QTest::addColumn<int>("rate");
    QTest::addColumn<int>("kbps");
    QTest::addColumn<int>("channels");

    QTest::newRow("16-bit stereo") << int(SF_FORMAT_PCM_16) << 44100 << 2 << 0 << 128000 << false
                                   << false << 44100 << 128 << 2;
    QTest::newRow("8-bit mono") << int(SF_FORMAT_PCM_U8) << 22050 << 1 << 0 << 64000 << false
                                << false << 22050 << 64 << 1;
    QTest::newRow("24-bit stereo") << int(SF_FORMAT_PCM_24) << 48000 << 2 << 0 << 192000 << false
                                   << false << 48000 << 192 << 2;
    QTest::newRow("32-bit mono") << int(SF_FORMAT_PCM_32) << 32000 << 1 << 0 << 96000 << false
                                 << false << 32000 << 96 << 1;
    QTest::newRow("float stereo") << int(SF_FORMAT_FLOAT) << 44100 << 2 << 0 << 160000 << false
                                  << false << 44100 << 160 << 2;
    QTest::newRow("double mono") << int(SF_FORMAT_DOUBLE) << 44100 << 1 << 0 << 128000 << false
                                 << false << 44100 << 128 << 1;
    QTest::newRow("resampled") << int(SF_FORMAT_PCM_16) << 44100 << 2 << 32000 << 128000 << false
                               << false << 32000 << 128 << 2;
    QTest::newRow("downsampled") << int(SF_FORMAT_PCM_16) << 44100 << 2 << 0 << 128000 << true
                                 << false << 22050 << 128 << 2;
    QTest::newRow("downmixed") << int(SF_FORMAT_PCM_16) << 44100 << 2 << 0 << 128000 << false
                               << true << 44100 << 128 << 1;
    // 96 kHz input at 320 kbps is expected to be written at 48000.
    QTest::newRow("96 kHz snapped") << int(SF_FORMAT_PCM_24) << 96000 << 2 << 0 << 320000 << false
                                    << false << 48000 << 320 << 2;
    // Rates well above the input's: the encoder writes several times the bytes per call.
    QTest::newRow("8 kHz to 44.1 kHz") << int(SF_FORMAT_PCM_16) << 8000 << 1 << 44100 << 128000
                                       << false << false << 44100 << 128 << 1;
    QTest::newRow("16 kHz at 320") << int(SF_FORMAT_PCM_16) << 16000 << 2 << 0 << 320000 << false
                                   << false << 32000 << 320 << 2;
    QTest::newRow("16 kHz to 48 kHz at 192") << int(SF_FORMAT_PCM_16) << 16000 << 2 << 48000
                                             << 192000 << false << false << 48000 << 192 << 2;
    QTest::newRow("11 kHz at 192") << int(SF_FORMAT_PCM_16) << 11025 << 1 << 0 << 192000 << false
                                   << false << 32000 << 192 << 1;
}

// WAV -> MP3 -> WAV keeps the length to the frame (exactly, when the rate is kept),
// the pitch and the level, in the stream format that was asked for.
void TestMp3Enc::roundTrip() {
    QFETCH(int, subtype);
    QFETCH(int, inputRate);
    QFETCH(int, inputChannels);
    QFETCH(int, outRate);
    QFETCH(int, outBitrate);
    QFETCH(bool, downsample);
    QFETCH(bool, downmix);
    QFETCH(int, rate);
    QFETCH(int, kbps);
    QFETCH(int, channels);

    // The tone the measurements are compared against: 440 Hz at half of full scale.
    const double hertz = 440, amplitude = 0.5;
    const long long inputFrames =
        writeTone(path(u"tone ä.wav"_qs), subtype, inputRate, inputChannels, 1.3, hertz, amplitude);
    QVERIFY(inputFrames > 0);

    Mp3Enc engine;
    // Input and output names contain non-ASCII letters, inside a directory that also has them.
    QCOMPARE(engine.OpenFiles(path(u"tone ä.wav"_qs), path(u"out ö.mp3"_qs)), short(Mp3Enc::Ok));
    engine.setDownsample(downsample);
    engine.setDownmix(downmix);
    // A rate of 0 means the row does not set one, leaving the engine's own choice.
    if (outRate)
        engine.setOutSampleRate(outRate);
    engine.setOutBitrate(outBitrate);
    const Outcome outcome = encodeAndWait(engine);
    QCOMPARE(outcome.errors, QStringList());
    QCOMPARE(outcome.ended, 1);

    // Back through the program's own decoder, as the decoder window does it.
    Mp3Play player;
    // 0 is the success status of OpenFile.
    QCOMPARE(player.OpenFile(path(u"out ö.mp3"_qs), path(u"back ü.wav"_qs)), short(0));
    // The decoder's frame total must match the count the encoder reports.
    QCOMPARE(player.TotalFrames(), engine.FrameCount());
    QCOMPARE(player.Bitrate(), kbps);
    // Checked with libmpg123 directly: a fixed bit rate must give a constant bit rate stream.
    QVERIFY(!decodeMp3(path(u"out ö.mp3"_qs)).vbr);
    // The expectation is 1 for mono output and 0 for two channels.
    QCOMPARE(player.Channels(), short(channels == 1 ? 1 : 0));
    QSignalSpy decoded(&player, &Mp3Play::PlayEnded);
    QSignalSpy failed(&player, &Mp3Play::Error);
    player.Play();
    // Waits for either outcome, so a failed decode shows as an error rather than a timeout.
    QTRY_VERIFY_WITH_TIMEOUT(decoded.count() + failed.count() > 0, 30000);
    QCOMPARE(failed.count(), 0);

    const Pcm pcm = readWav(path(u"back ü.wav"_qs));
    QCOMPARE(pcm.rate, rate);
    QCOMPARE(pcm.channels, channels);
    // Scaled by the rate ratio: 57330 frames from 44100 to 32000 Hz gives 41600.
    const long long expectedFrames = inputFrames * rate / inputRate;
    if (rate == inputRate)
        QCOMPARE(pcm.frames(), inputFrames);
    else
        QVERIFY2(
            std::llabs(pcm.frames() - expectedFrames) < (rate >= 32000 ? 1152 : 576),
            qPrintable(QString::number(pcm.frames()) + " vs " + QString::number(expectedFrames)));
    // Within 0.5 %, about 2.2 Hz at 440 Hz.
    QVERIFY2(std::abs(pitch(pcm) - hertz) < hertz * 0.005, qPrintable(QString::number(pitch(pcm))));
    // A sine of amplitude 0.5 has an RMS of about 0.354.
    QVERIFY2(std::abs(rms(pcm) - amplitude / std::sqrt(2.0)) < 0.05,
             qPrintable(QString::number(rms(pcm))));
}

// The window shows count * 100 / FrameCount: the counts only grow, they come at most
// about 50 times a second, and the last one equals FrameCount, which is the number of
// MP3 frames in the file.
void TestMp3Enc::progressEndsOnTheExactFrameCount() {
    QVERIFY(writeTone(path(u"long.wav"_qs), SF_FORMAT_PCM_16, 44100, 2, 20, 1000) > 0);
    Mp3Enc engine;
    // No frames are known before any file has been opened.
    QCOMPARE(engine.FrameCount(), 0);
    QCOMPARE(engine.OpenFiles(path(u"long.wav"_qs), path(u"long.mp3"_qs)), short(Mp3Enc::Ok));
    engine.setOutBitrate(128000);
    QElapsedTimer clock;
    clock.start();
    const Outcome outcome = encodeAndWait(engine);
    const qint64 elapsedMs = clock.elapsed();
    QCOMPARE(outcome.ended, 1);
    QVERIFY(!outcome.progress.isEmpty());
    QVERIFY(std::is_sorted(outcome.progress.begin(), outcome.progress.end()));
    // At most one event per 20 ms plus 2: a run of 3000 ms allows at most 152.
    QVERIFY2(outcome.progress.size() <= elapsedMs / 20 + 2,
             qPrintable(QString::number(outcome.progress.size())));
    QCOMPARE(outcome.progress.last(), engine.FrameCount());
    // Checked against the frame count libmpg123 finds by scanning the file.
    QCOMPARE((long long)engine.FrameCount(), decodeMp3(path(u"long.mp3"_qs)).mp3Frames);
}

void TestMp3Enc::truncatedWavEncodesWhatIsThere() {
    // One second of 16-bit stereo at 44100 Hz: 176400 bytes of samples.
    const long long frames = writeTone(path(u"whole.wav"_qs), SF_FORMAT_PCM_16, 44100, 2, 1, 440);
    QVERIFY(frames > 0);
    const QByteArray whole = contents(path(u"whole.wav"_qs));
    // The kept half still carries a header that promises the full length.
    writeFile(path(u"cut.wav"_qs), whole.left(whole.size() / 2));

    Mp3Enc engine;
    QCOMPARE(engine.OpenFiles(path(u"cut.wav"_qs), path(u"cut.mp3"_qs)), short(Mp3Enc::Ok));
    const Outcome outcome = encodeAndWait(engine);
    QCOMPARE(outcome.errors, QStringList());
    QCOMPARE(outcome.ended, 1);
    const Mp3Stream mp3 = decodeMp3(path(u"cut.mp3"_qs));
    QVERIFY(mp3.ok);
    // Takes a 44-byte header off the half that was kept and counts 4 bytes per frame: a
    // 176444-byte file keeps 88222 bytes, giving 44044 frames.
    QCOMPARE(mp3.pcm.frames(), (whole.size() / 2 - 44) / 4);
}

// Each row writes one bad sample value into a tone stored with the given float or double subtype.
void TestMp3Enc::unmeasurableFloatSamplesAreMadeSafe_data() {
    QTest::addColumn<int>("subtype");
    QTest::addColumn<double>("sample");
    const double inf = std::numeric_limits<double>::infinity();
    QTest::newRow("float NaN") << int(SF_FORMAT_FLOAT) << std::numeric_limits<double>::quiet_NaN();
    QTest::newRow("float +inf") << int(SF_FORMAT_FLOAT) << inf;
    QTest::newRow("float -inf") << int(SF_FORMAT_FLOAT) << -inf;
    QTest::newRow("float huge") << int(SF_FORMAT_FLOAT) << 1e30;
    QTest::newRow("float beyond full scale") << int(SF_FORMAT_FLOAT) << -40.0;
    QTest::newRow("double beyond float") << int(SF_FORMAT_DOUBLE) << 1e300;
    QTest::newRow("double NaN") << int(SF_FORMAT_DOUBLE)
                                << std::numeric_limits<double>::quiet_NaN();
}

// One sample LAME cannot measure must neither end the process nor fail the job: the
// stream comes out whole, at the level of the rest of the signal.
void TestMp3Enc::unmeasurableFloatSamplesAreMadeSafe() {
    QFETCH(int, subtype);
    QFETCH(double, sample);
    const int rate = 44100;
    const double amplitude = 0.5;
    std::vector<double> data = tone(rate, 2, 1, 440, amplitude);
    // Replaces one left-channel sample at frame 22050, inside the middle half that rms measures.
    data[data.size() / 2] = sample;
    // One second at 44100 Hz is exactly 44100 frames.
    QCOMPARE(writeWav(path(u"bad.wav"_qs), subtype, rate, 2, data), (long long)rate);

    Mp3Enc engine;
    QCOMPARE(engine.OpenFiles(path(u"bad.wav"_qs), path(u"bad.mp3"_qs)), short(Mp3Enc::Ok));
    const Outcome outcome = encodeAndWait(engine);
    QCOMPARE(outcome.errors, QStringList());
    QCOMPARE(outcome.ended, 1);
    const Mp3Stream mp3 = decodeMp3(path(u"bad.mp3"_qs));
    QVERIFY(mp3.ok);
    // The output must keep every frame, with no loss or gap around the bad sample.
    QCOMPARE(mp3.pcm.frames(), (long long)rate);
    QVERIFY2(std::abs(rms(mp3.pcm) - amplitude / std::sqrt(2.0)) < 0.05,
             qPrintable(QString::number(rms(mp3.pcm))));
}

void TestMp3Enc::badInputs_data() {
    QTest::addColumn<QString>("kind");
    QTest::addColumn<short>("openStatus");
    // The status OpenFiles must return; Ok rows are expected to fail only once encoding runs.
    const short ok = Mp3Enc::Ok, input = Mp3Enc::InputUnreadable, output = Mp3Enc::OutputInvalid;
    QTest::newRow("missing input") << "missing" << input;
    QTest::newRow("input is a folder") << "folder" << input;
    QTest::newRow("empty input") << "empty" << input;
    QTest::newRow("input not a WAV") << "text" << input;
    QTest::newRow("input an AIFF") << "aiff" << input;
    QTest::newRow("three channels") << "channels" << input;
    QTest::newRow("no input path") << "no input" << input;
    QTest::newRow("no output path") << "no output" << output;
    QTest::newRow("output folder missing") << "no folder" << output;
    QTest::newRow("output is a folder") << "output folder" << output;
    QTest::newRow("output is the input") << "same" << output;
    // Ok here means OpenFiles accepts the paths, and the failure must come from Encode.
    QTest::newRow("read-only output folder") << "read-only" << ok;
    QTest::newRow("disk full") << "full" << ok;
    QTest::newRow("never opened") << "never" << ok;
}

// Each bad case: no crash, one Error with a message, no EncodeEnded, no output file,
// an existing output untouched and no temporary file left behind.
void TestMp3Enc::badInputs() {
    QFETCH(QString, kind);
    QFETCH(short, openStatus);

    QString in = path(u"in put.wav"_qs);
    QString out = path(u"out put.mp3"_qs);
    // Every row starts with a valid three-second input and an existing output, which the cases
    // then replace or spoil.
    QVERIFY(writeTone(in, SF_FORMAT_PCM_16, 44100, 2, 3, 440) > 0);
    const QByteArray precious = "an MP3 the user already had";
    writeFile(out, precious);

    if (kind == "missing") {
        in = path(u"nowhere.wav"_qs);
    } else if (kind == "folder") {
        in = path(u"a folder.wav"_qs);
        QVERIFY(QDir().mkdir(in));
    } else if (kind == "empty") {
        writeFile(in, {});
    } else if (kind == "text") {
        writeFile(in, "RIFF? no, just some text that is not a WAV file at all\n");
    } else if (kind == "aiff") {
        SF_INFO info{44100, 2, 1, SF_FORMAT_AIFF | SF_FORMAT_PCM_16, 0, 0};
        SNDFILE *file = sf_open(QFile::encodeName(in).constData(), SFM_WRITE, &info);
        QVERIFY(file);
        short frame[2] = {1000, -1000};
        sf_writef_short(file, frame, 1);
        sf_close(file);
    } else if (kind == "channels") {
        // A valid WAV, but with three channels.
        QVERIFY(writeTone(in, SF_FORMAT_PCM_16, 44100, 3, 1, 440) > 0);
    } else if (kind == "no input") {
        in.clear();
    } else if (kind == "no output") {
        out.clear();
    } else if (kind == "no folder") {
        out = path(u"not here/out.mp3"_qs);
    } else if (kind == "output folder") {
        out = path(u"out folder"_qs);
        QVERIFY(QDir().mkdir(out));
    } else if (kind == "same") {
        out = in;
    }

    // The output's folder is listed before and after, so any file the engine leaves behind shows
    // up.
    const QString folder = QFileInfo(out).absolutePath();
    if (kind == "read-only") {
        QVERIFY(QFile::setPermissions(folder, QFile::ReadOwner | QFile::ExeOwner));
        // Permissions do not stop the superuser: a folder of /proc does.
        if (::access(QFile::encodeName(folder).constData(), W_OK) == 0)
            out = QStringLiteral("/proc/jorvane-encoder-test.mp3");
    }
    // Hidden entries are included so that dot-named temporary files are caught too.
    const QStringList filesBefore = QDir(folder).entryList(QDir::AllEntries | QDir::Hidden);
    const QByteArray outBefore = contents(out);

    Mp3Enc engine;
    // The never row skips OpenFiles and calls Encode on an engine that was given no files.
    if (kind != "never")
        QCOMPARE(engine.OpenFiles(in, out), openStatus);

    rlimit oldLimit{};
    if (kind == "full") {
        // With SIGXFSZ ignored, exceeding the file size limit makes the write fail instead of
        // ending the process.
        std::signal(SIGXFSZ, SIG_IGN);
        getrlimit(RLIMIT_FSIZE, &oldLimit);
        rlimit small = oldLimit;
        // Limits files this process writes to 8192 bytes while the job runs.
        small.rlim_cur = 8192;
        setrlimit(RLIMIT_FSIZE, &small);
    }
    const Outcome outcome = encodeAndWait(engine);
    // Restored straight after the job, before the checks and later rows write any files.
    if (kind == "full")
        setrlimit(RLIMIT_FSIZE, &oldLimit);
    if (kind == "read-only")
        QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);

    QCOMPARE(outcome.ended, 0);
    QCOMPARE(outcome.errors.size(), 1);
    // Requires a real message rather than an empty or token one; it is logged for reading.
    QVERIFY(outcome.errors.first().size() > 10);
    qInfo().noquote() << outcome.errors.first();
    // Whatever existed at the output path, or its absence, must be exactly as before.
    QCOMPARE(contents(out), outBefore);
    QCOMPARE(QDir(folder).entryList(QDir::AllEntries | QDir::Hidden), filesBefore);
    // The output written at the start must survive every case, including those that moved out
    // elsewhere.
    QCOMPARE(contents(path(u"out put.mp3"_qs)), precious);
}

void TestMp3Enc::destroyingMidJobStopsAndLeavesNothing() {
    // 120 seconds, long enough that the job is still running when the engine is destroyed.
    QVERIFY(writeTone(path(u"long.wav"_qs), SF_FORMAT_PCM_16, 44100, 2, 120, 440) > 0);
    const QStringList filesBefore = QDir(m_dir->path()).entryList(QDir::AllEntries | QDir::Hidden);
    auto engine = std::make_unique<Mp3Enc>();
    QCOMPARE(engine->OpenFiles(path(u"long.wav"_qs), path(u"long.mp3"_qs)), short(Mp3Enc::Ok));
    QSignalSpy progress(engine.get(), &Mp3Enc::FrameEncoded);
    QCOMPARE(engine->Encode(), short(Mp3Enc::Ok));
    QTRY_VERIFY(!progress.isEmpty());
    // Less than half the frames are done, so destruction really happens mid-job.
    QVERIFY(progress.last().at(0).toInt() < engine->FrameCount() / 2);

    QElapsedTimer clock;
    clock.start();
    // Destroys the engine while its job is running.
    engine.reset();
    // Far below the seconds the rest of a two-minute stream takes to encode.
    QVERIFY2(clock.elapsed() < 1000, qPrintable(QString::number(clock.elapsed())));
    // No partial long.mp3 and no temporary file may remain.
    QCOMPARE(QDir(m_dir->path()).entryList(QDir::AllEntries | QDir::Hidden), filesBefore);
}

void TestMp3Enc::secondEncodeReplacesTheRunningJob() {
    // A 60 s stereo file for the job that gets replaced and a 1 s mono file for the job that
    // replaces it.
    QVERIFY(writeTone(path(u"long.wav"_qs), SF_FORMAT_PCM_16, 44100, 2, 60, 440) > 0);
    QVERIFY(writeTone(path(u"short.wav"_qs), SF_FORMAT_PCM_16, 44100, 1, 1, 440) > 0);
    Mp3Enc engine;
    QCOMPARE(engine.OpenFiles(path(u"long.wav"_qs), path(u"first.mp3"_qs)), short(Mp3Enc::Ok));
    QSignalSpy progress(&engine, &Mp3Enc::FrameEncoded);
    QCOMPARE(engine.Encode(), short(Mp3Enc::Ok));
    QTRY_VERIFY(!progress.isEmpty());

    // Opens new files while the first job is still running.
    QCOMPARE(engine.OpenFiles(path(u"short.wav"_qs), path(u"second.mp3"_qs)), short(Mp3Enc::Ok));
    engine.setOutBitrate(64000);
    const Outcome outcome = encodeAndWait(engine);
    QCOMPARE(outcome.ended, 1);
    QCOMPARE(outcome.errors, QStringList());
    // Only the second job's events: its counts never exceed its own total.
    for (int count : outcome.progress)
        QVERIFY(count <= engine.FrameCount());
    // The replaced job's partial output must be removed.
    QVERIFY(!QFile::exists(path(u"first.mp3"_qs)));
    const Mp3Stream second = decodeMp3(path(u"second.mp3"_qs));
    QVERIFY(second.ok);
    // The replacement job's bit rate and mono input come through to the stream.
    QCOMPARE(second.kbps, 64);
    QCOMPARE(second.pcm.channels, 1);
}

JORVANE_TEST_MAIN(TestMp3Enc)
#include "tst_Mp3Enc.moc"
