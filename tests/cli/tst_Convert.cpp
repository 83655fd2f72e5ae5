/*
 * Tests the jorvane-convert program by running it as a child process and checking its exit status,
 * what it writes to standard error, and which files it leaves behind. Before each test, init makes
 * a fresh temporary folder holding a stereo 44100 Hz tone named "in put.wav". convert() starts the
 * program, can interrupt it with SIGINT, and returns what it reported. files() lists the folder so
 * a test can compare it before and after a run. The tests expect status 0 on success, 1 when a
 * conversion fails, 2 for a bad command line and 130 after an interrupt.
 */
#include "AudioFixture.h"
#include "tests/support/TestEnvironment.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <csignal>
#include <functional>
#include <limits>
#include <sndfile.h>

using namespace AudioFixture;

namespace {

struct Run {
    // Stays -1 when convert() returns early: the program did not start, the interrupt condition
    // never held, or the program ran past 60 seconds or crashed. Any comparison against a real
    // status then fails.
    int exitCode = -1;
    QString out;
    QString err;
};

// Runs jorvane-convert; interrupts it after interruptAfterMs, or once interruptWhen
// holds, when given.
Run convert(const QStringList &arguments, int interruptAfterMs = -1,
            const std::function<bool()> &interruptWhen = {}) {
    QProcess process;
    process.start(QStringLiteral(JORVANE_CONVERT), arguments);
    Run run;
    if (!process.waitForStarted())
        return run;
    // Polls the condition for up to 30 seconds while the event loop runs. If it never holds, the
    // run is given up and exitCode stays -1.
    if (interruptWhen && !QTest::qWaitFor(interruptWhen, 30000))
        return run;
    // With both arguments given, the delay counts from the moment the condition first holds, not
    // from the start.
    if (interruptAfterMs >= 0)
        QTest::qWait(interruptAfterMs);
    // SIGINT is sent with kill(), not terminate(), which sends SIGTERM. This drives the program
    // the same way a Ctrl+C at a terminal would.
    if (interruptAfterMs >= 0 || interruptWhen)
        ::kill(pid_t(process.processId()), SIGINT);
    // A crash counts as an abnormal exit, so its exit code is never read; exitCode stays -1.
    if (!process.waitForFinished(60000) || process.exitStatus() != QProcess::NormalExit)
        return run;
    run.exitCode = process.exitCode();
    // Both streams are read only after the program has finished, so each holds everything it
    // wrote.
    run.out = QString::fromLocal8Bit(process.readAllStandardOutput());
    run.err = QString::fromLocal8Bit(process.readAllStandardError());
    return run;
}

// An unreadable or missing file gives an empty array, so a check that expects "precious" fails
// when the old output is gone.
QByteArray contents(const QString &path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

class TestConvert : public QObject {
    Q_OBJECT

private slots:
    void init();
    void help();
    void badCommandLines_data();
    void badCommandLines();
    void encodesWithOptions();
    void failedEncodeKeepsTheOldOutput();
    void decodesBackToTheSameLength();
    void failedDecodeKeepsTheOldOutput();
    void sameTypeOnBothSidesIsExplained();
    void awkwardWavs_data();
    void awkwardWavs();
    void interruptLeavesNoFile();
    void batchConvertsBesideEachInput();
    void batchGoesOnPastAFailedFile();
    void batchIntoOutputFolder();
    void interruptedBatchLeavesNoPartialFile();

private:
    // Resolves a name inside the test folder; names with slashes, such as "sub/mono.wav", reach
    // into subfolders.
    QString path(const QString &name) const { return m_dir->filePath(name); }
    // Lists only the top level and includes hidden files, so a leftover hidden partial file would
    // show. Subfolders such as "sub", "out" and "made" never appear.
    QStringList files() const { return QDir(m_dir->path()).entryList(QDir::Files | QDir::Hidden); }
    // Replaced by init before every test. Releasing the previous QTemporaryDir removes that test's
    // folder, so files from one test never reach the next.
    std::unique_ptr<QTemporaryDir> m_dir;
};

void TestConvert::init() {
    // The folder name holds a space and a non-ASCII letter, so every path handed to the program
    // has both. The XXXXXX is replaced with random characters.
    m_dir = std::make_unique<QTemporaryDir>(QDir::tempPath() + u"/convert ẞ XXXXXX"_qs);
    QVERIFY(m_dir->isValid());
    // The checks elsewhere show the result: 44100 frames of two channels at 44100 Hz with a 440 Hz
    // pitch.
    QVERIFY(writeTone(path(u"in put.wav"_qs), SF_FORMAT_PCM_16, 44100, 2, 1, 440) > 0);
}

void TestConvert::help() {
    const Run run = convert({QStringLiteral("--help")});
    QCOMPARE(run.exitCode, 0);
    // Words from the single-file usage.
    for (const char *word : {"IN.mp3 OUT.wav", "IN.wav OUT.mp3", "--bitrate KBPS", "--rate HZ",
                             "--downsample", "--downmix", "progress", "Exit status"})
        QVERIFY2(run.out.contains(QLatin1String(word)), word);
    // Words from the batch usage: a list of files, with --to, --jobs and --output-dir.
    for (const char *word : {"FILE...", "--to mp3|wav", "--jobs N", "--output-dir DIR"})
        QVERIFY2(run.out.contains(QLatin1String(word)), word);
}

void TestConvert::badCommandLines_data() {
    QTest::addColumn<QStringList>("arguments");
    const QString in = u"in put.wav"_qs;
    // Each row must be refused before any input is read. That is why rows naming inputs that do
    // not exist, such as "in.mp3", "a.mp3" and "b.mp3", still expect status 2 rather than 1.
    QTest::newRow("nothing") << QStringList{};
    QTest::newRow("unknown output type") << QStringList{in, u"out.ogg"_qs};
    QTest::newRow("unknown option") << QStringList{in, u"out.mp3"_qs, u"--fast"_qs};
    QTest::newRow("bit rate not a number")
        << QStringList{in, u"out.mp3"_qs, u"--bitrate"_qs, u"lots"_qs};
    QTest::newRow("bit rate missing") << QStringList{in, u"out.mp3"_qs, u"--bitrate"_qs};
    QTest::newRow("negative rate") << QStringList{in, u"out.mp3"_qs, u"--rate"_qs, u"-44100"_qs};
    QTest::newRow("encoder option on a decode")
        << QStringList{u"in.mp3"_qs, u"out.wav"_qs, u"--downmix"_qs};
    // With no output named, the words make a batch; --jobs with no files is refused.
    QTest::newRow("batch without files") << QStringList{u"--jobs"_qs, u"2"_qs};
    QTest::newRow("batch of no jobs at a time") << QStringList{in, u"--jobs"_qs, u"0"_qs};
    QTest::newRow("batch jobs not a number") << QStringList{in, u"--jobs"_qs, u"many"_qs};
    QTest::newRow("batch to an unknown format") << QStringList{in, u"--to"_qs, u"ogg"_qs};
    // The joined "=" form with an empty value.
    QTest::newRow("batch output folder empty") << QStringList{in, u"--output-dir="_qs};
    QTest::newRow("encoder option on a batch to WAV")
        << QStringList{u"a.mp3"_qs, u"b.mp3"_qs, u"--to"_qs, u"wav"_qs, u"--bitrate"_qs, u"96"_qs};
}

// A bad command line: status 2, one line on standard error, no file made.
void TestConvert::badCommandLines() {
    QFETCH(QStringList, arguments);
    const QStringList before = files();
    // Relative outputs such as "out.ogg" then resolve into the test folder, where files() would
    // catch anything created.
    QDir::setCurrent(m_dir->path());
    const Run run = convert(arguments);
    QCOMPARE(run.exitCode, 2);
    // Exactly one newline: a single error line and nothing more.
    QCOMPARE(run.err.count(u'\n'), 1);
    QVERIFY(run.err.startsWith(u"jorvane-convert: "_qs));
    QCOMPARE(files(), before);
}

void TestConvert::encodesWithOptions() {
    const Run run = convert({path(u"in put.wav"_qs), path(u"öut.mp3"_qs), u"--bitrate"_qs, u"96"_qs,
                             u"--rate"_qs, u"48000"_qs, u"--downsample"_qs, u"--downmix"_qs});
    QCOMPARE(run.exitCode, 0);
    // Standard error is not a terminal here: no progress bar, no other noise.
    QCOMPARE(run.err, QString());
    const Mp3Stream mp3 = decodeMp3(path(u"öut.mp3"_qs));
    QVERIFY(mp3.ok);
    QCOMPARE(mp3.kbps, 96);
    // The expected 24000 Hz is half the 48000 Hz asked for by --rate under --downsample. --downmix
    // gives one channel, and 24000 frames is one second at that rate.
    QCOMPARE(mp3.pcm.rate, 24000);
    QCOMPARE(mp3.pcm.channels, 1);
    QCOMPARE(mp3.pcm.frames(), 24000);
}

void TestConvert::failedEncodeKeepsTheOldOutput() {
    QFile old(path(u"out.mp3"_qs));
    QVERIFY(old.open(QIODevice::WriteOnly));
    old.write("precious");
    old.close();
    // The input does not exist, so the run fails before anything is encoded.
    const Run run = convert({path(u"missing.wav"_qs), path(u"out.mp3"_qs)});
    QCOMPARE(run.exitCode, 1);
    QCOMPARE(run.err.count(u'\n'), 1);
    QVERIFY2(run.err.contains(u"missing.wav"_qs), qPrintable(run.err));
    // The file from before the run must be byte-for-byte intact.
    QCOMPARE(contents(path(u"out.mp3"_qs)), QByteArray("precious"));
}

void TestConvert::decodesBackToTheSameLength() {
    // Encodes first, so there is an MP3 to decode.
    QCOMPARE(convert({path(u"in put.wav"_qs), path(u"tone.mp3"_qs)}).exitCode, 0);
    const Run run = convert({path(u"tone.mp3"_qs), path(u"bäck.wav"_qs)});
    QCOMPARE(run.exitCode, 0);
    QCOMPARE(run.err, QString());
    const Pcm pcm = readWav(path(u"bäck.wav"_qs));
    QCOMPARE(pcm.rate, 44100);
    QCOMPARE(pcm.channels, 2);
    QCOMPARE(pcm.frames(), 44100);
    // The pitch may drift by under 2 Hz through the encode and decode.
    QVERIFY(std::abs(pitch(pcm) - 440) < 2);
}

void TestConvert::failedDecodeKeepsTheOldOutput() {
    QFile old(path(u"out.wav"_qs));
    QVERIFY(old.open(QIODevice::WriteOnly));
    old.write("precious");
    old.close();
    // A WAV file is no MP3 stream.
    const Run run = convert({path(u"in put.wav"_qs), path(u"out.wav"_qs)});
    QCOMPARE(run.exitCode, 1);
    QCOMPARE(run.err.count(u'\n'), 1);
    QVERIFY2(run.err.contains(u"in put.wav"_qs), qPrintable(run.err));
    QCOMPARE(contents(path(u"out.wav"_qs)), QByteArray("precious"));
}

// An input of the output's own type is named as such, with the pairs that work.
void TestConvert::sameTypeOnBothSidesIsExplained() {
    // Makes tone.mp3 for the second case.
    QCOMPARE(convert({path(u"in put.wav"_qs), path(u"tone.mp3"_qs)}).exitCode, 0);
    const struct {
        QString input, output, says;
    } cases[] = {
        {path(u"in put.wav"_qs), path(u"b.wav"_qs), u"WAV file cannot be decoded to WAV"_qs},
        {path(u"tone.mp3"_qs), path(u"b.mp3"_qs), u"MP3 file cannot be encoded to MP3"_qs}};
    for (const auto &c : cases) {
        const Run run = convert({c.input, c.output});
        QCOMPARE(run.exitCode, 1);
        QVERIFY2(run.err.contains(c.says), qPrintable(run.err));
        // The message also lists both working pairs from the usage text.
        QVERIFY2(run.err.contains(u"IN.mp3 OUT.wav"_qs) && run.err.contains(u"IN.wav OUT.mp3"_qs),
                 qPrintable(run.err));
        QVERIFY(!QFile::exists(c.output));
    }
}

void TestConvert::awkwardWavs_data() {
    QTest::addColumn<int>("subtype");
    QTest::addColumn<int>("rate");
    QTest::addColumn<QStringList>("options");
    // "written" is the sample rate the MP3 must end up with.
    QTest::addColumn<int>("written");
    QTest::newRow("float with a NaN") << int(SF_FORMAT_FLOAT) << 44100 << QStringList() << 44100;
    QTest::newRow("8 kHz to 44.1 kHz")
        << int(SF_FORMAT_PCM_16) << 8000 << QStringList{u"--rate"_qs, u"44100"_qs} << 44100;
    // With no --rate, a 16000 Hz input at 320 kbps and an 11025 Hz input at 192 kbps are both
    // expected to be written at 32000 Hz.
    QTest::newRow("16 kHz at 320")
        << int(SF_FORMAT_PCM_16) << 16000 << QStringList{u"--bitrate"_qs, u"320"_qs} << 32000;
    QTest::newRow("16 kHz to 48 kHz at 192")
        << int(SF_FORMAT_PCM_16) << 16000
        << QStringList{u"--rate"_qs, u"48000"_qs, u"--bitrate"_qs, u"192"_qs} << 48000;
    QTest::newRow("11 kHz at 192")
        << int(SF_FORMAT_PCM_16) << 11025 << QStringList{u"--bitrate"_qs, u"192"_qs} << 32000;
}

// Inputs that once ended the process or failed the job: each now encodes, at the rate
// the options resolve to, and leaves the MP3 alone in the folder.
void TestConvert::awkwardWavs() {
    QFETCH(int, subtype);
    QFETCH(int, rate);
    QFETCH(QStringList, options);
    QFETCH(int, written);
    const QString in = path(u"awkward.wav"_qs);
    std::vector<double> samples = tone(rate, 1, 2, 440);
    if (subtype == SF_FORMAT_FLOAT)
        samples[samples.size() / 2] = std::numeric_limits<double>::quiet_NaN();
    QVERIFY(writeWav(in, subtype, rate, 1, samples) > 0);
    // Everything that was there plus the MP3, sorted to match the name order files() returns.
    QStringList expected = files() << u"awkward.mp3"_qs;
    expected.sort();
    const Run run = convert(QStringList{in, path(u"awkward.mp3"_qs)} + options);
    QCOMPARE(run.exitCode, 0);
    QCOMPARE(run.err, QString());
    QCOMPARE(files(), expected);
    const Mp3Stream mp3 = decodeMp3(path(u"awkward.mp3"_qs));
    QCOMPARE(mp3.pcm.rate, written);
    // A wider tolerance than the round-trip tests, 3 Hz against 2.
    QVERIFY(std::abs(pitch(mp3.pcm) - 440) < 3);
}

void TestConvert::interruptLeavesNoFile() {
    QVERIFY(writeTone(path(u"long.wav"_qs), SF_FORMAT_PCM_16, 44100, 2, 240, 440) > 0);
    const QStringList before = files();
    // Interrupted 300 ms after start, while the long input is still being encoded.
    const Run run = convert({path(u"long.wav"_qs), path(u"long.mp3"_qs)}, 300);
    QCOMPARE(run.exitCode, 130);
    // Neither long.mp3 nor any partial file may remain.
    QCOMPARE(files(), before);
}

// Each MP3 becomes a WAV file and each WAV an MP3 file, beside its input.
void TestConvert::batchConvertsBesideEachInput() {
    QVERIFY(QDir(m_dir->path()).mkpath(u"sub"_qs));
    QVERIFY(writeTone(path(u"sub/mono.wav"_qs), SF_FORMAT_PCM_16, 22050, 1, 1, 440) > 0);
    // Makes tone.mp3 first, to give the batch an MP3 input.
    QCOMPARE(convert({path(u"in put.wav"_qs), path(u"tone.mp3"_qs)}).exitCode, 0);
    // No output is named, so this is a batch; each output takes its input's name with the other
    // extension.
    const Run run =
        convert({path(u"in put.wav"_qs), path(u"sub/mono.wav"_qs), path(u"tone.mp3"_qs)});
    QCOMPARE(run.exitCode, 0);
    QCOMPARE(run.err, QString());

    const Mp3Stream stereo = decodeMp3(path(u"in put.mp3"_qs));
    QVERIFY(stereo.ok);
    // 128 kbps is what the batch uses when no --bitrate is given.
    QCOMPARE(stereo.kbps, 128);
    QCOMPARE(stereo.pcm.frames(), 44100);
    const Mp3Stream mono = decodeMp3(path(u"sub/mono.mp3"_qs));
    QVERIFY(mono.ok);
    // The mono input stays one channel at 22050 frames.
    QCOMPARE(mono.pcm.channels, 1);
    QCOMPARE(mono.pcm.frames(), 22050);
    const Pcm back = readWav(path(u"tone.wav"_qs));
    QCOMPARE(back.channels, 2);
    QCOMPARE(back.frames(), 44100);
    QVERIFY(std::abs(pitch(back) - 440) < 2);
}

// A file that fails is reported on a line of its own; the others are still made.
void TestConvert::batchGoesOnPastAFailedFile() {
    QVERIFY(writeTone(path(u"second.wav"_qs), SF_FORMAT_PCM_16, 44100, 2, 1, 440) > 0);
    QFile bad(path(u"bad.wav"_qs));
    QVERIFY(bad.open(QIODevice::WriteOnly));
    bad.write("not a sound file");
    bad.close();
    const Run run = convert({path(u"in put.wav"_qs), path(u"bad.wav"_qs), path(u"second.wav"_qs),
                             u"--jobs"_qs, u"1"_qs});
    QCOMPARE(run.exitCode, 1);
    // Only the failed file is reported, on one line naming it.
    QCOMPARE(run.err.count(u'\n'), 1);
    QVERIFY2(run.err.startsWith(u"jorvane-convert: "_qs) && run.err.contains(u"bad.wav"_qs),
             qPrintable(run.err));
    QVERIFY(decodeMp3(path(u"in put.mp3"_qs)).ok);
    QVERIFY(decodeMp3(path(u"second.mp3"_qs)).ok);
    QVERIFY(!QFile::exists(path(u"bad.mp3"_qs)));
}

void TestConvert::batchIntoOutputFolder() {
    QCOMPARE(convert({path(u"in put.wav"_qs), path(u"tone.mp3"_qs)}).exitCode, 0);
    const QStringList before = files();
    // "made/here" does not exist before the run; the output folder is created as needed.
    const QString folder = path(u"made/here"_qs);
    // Both into MP3: the MP3 input is refused, the WAV input is encoded.
    const Run run = convert({u"--to"_qs, u"mp3"_qs, u"--output-dir"_qs, folder, u"--bitrate"_qs,
                             u"96"_qs, path(u"in put.wav"_qs), path(u"tone.mp3"_qs)});
    // Status 1 because tone.mp3 is refused as an input for an MP3 output, though the WAV input
    // still succeeds.
    QCOMPARE(run.exitCode, 1);
    QVERIFY2(run.err.contains(u"tone.mp3"_qs), qPrintable(run.err));
    // Nothing is written beside the inputs when an output folder is given.
    QCOMPARE(files(), before);
    QCOMPARE(QDir(folder).entryList(QDir::Files | QDir::Hidden), QStringList{u"in put.mp3"_qs});
    QCOMPARE(decodeMp3(QDir(folder).filePath(u"in put.mp3"_qs)).kbps, 96);

    // Without --to, each input is converted by its own type: the MP3 is decoded to WAV.
    const Run decode = convert({u"--output-dir"_qs, folder, path(u"tone.mp3"_qs)});
    QCOMPARE(decode.exitCode, 0);
    QCOMPARE(readWav(QDir(folder).filePath(u"tone.wav"_qs)).frames(), 44100);
    QCOMPARE(files(), before);
}

// An interrupted batch keeps the files it had finished and leaves no partial one,
// neither beside the inputs nor in the output folder.
void TestConvert::interruptedBatchLeavesNoPartialFile() {
    for (const QString &name : {u"long 1.wav"_qs, u"long 2.wav"_qs})
        QVERIFY(writeTone(path(name), SF_FORMAT_PCM_16, 44100, 2, 120, 440) > 0);
    QVERIFY(QDir(m_dir->path()).mkpath(u"out"_qs));
    const QStringList before = files();
    // Interrupted once the short file is done, while the long ones are being encoded.
    const Run run = convert({path(u"in put.wav"_qs), path(u"long 1.wav"_qs), path(u"long 2.wav"_qs),
                             u"--jobs"_qs, u"2"_qs, u"--output-dir"_qs, path(u"out"_qs)},
                            200, [this] { return QFile::exists(path(u"out/in put.mp3"_qs)); });
    QCOMPARE(run.exitCode, 130);
    QCOMPARE(files(), before);
    QCOMPARE(QDir(path(u"out"_qs)).entryList(QDir::Files | QDir::Hidden),
             QStringList{u"in put.mp3"_qs});
    QVERIFY(decodeMp3(path(u"out/in put.mp3"_qs)).ok);
}

JORVANE_TEST_MAIN(TestConvert)
#include "tst_Convert.moc"
