/*
 * Checks how the engine decodes MP3 files into WAV files. Whole-file decodes through Mp3Play are
 * checked for length, pitch, loudness, progress reports and leftover .part files. WavDecodeJob
 * decodes in one piece or in halves, and both ways must give the same bytes. Helpers build broken
 * inputs from m_tone, read results back through libsndfile, and make folders unwritable or file
 * sizes limited. A bad row must end in one Error naming the file, while an input that opens must
 * give a valid WAV of bounded length.
 */
#include "tests/engine_play/Mp3PlayTest.h"

#include "engine/Mp3Play.h"
#include "engine/Mpg123Stream.h"
#include "engine/WavDecodeJob.h"
#include "engine/WavFileWriter.h"
#include "tests/engine_play/SignalAnalysis.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QTest>

#include <csignal>
#include <fcntl.h>
#include <linux/fs.h>
#include <sndfile.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <unistd.h>

namespace {

// 3 s at 44100 Hz is 132300 frames, the length badDecodeJobs expects from decoding m_tone whole
// and the most it allows.
constexpr long long kToneFrames = 3 * 44100;
const QString kUnicodeName = QStringLiteral("Tön mit Lücke ü.mp3");

struct Wav {
    bool valid = false;
    int rate = 0;
    int channels = 0;
    long long frames = 0;
    std::vector<short> left;
};

Wav readWav(const QString &path) {
    // Stays invalid with no samples when libsndfile cannot open the file.
    Wav wav;
    SF_INFO info{};
    SNDFILE *file = sf_open(QFile::encodeName(path).constData(), SFM_READ, &info);
    if (!file)
        return wav;
    std::vector<short> samples(size_t(info.frames * info.channels));
    // frames is the count actually read, which may be fewer than info.frames.
    wav.frames = sf_readf_short(file, samples.data(), info.frames);
    sf_close(file);
    // Counts as valid only for a WAV container holding 16-bit PCM, whatever the rate or channels.
    wav.valid = (info.format & SF_FORMAT_TYPEMASK) == SF_FORMAT_WAV &&
                (info.format & SF_FORMAT_SUBMASK) == SF_FORMAT_PCM_16;
    wav.rate = info.samplerate;
    wav.channels = info.channels;
    // Keeps the first channel only: in stereo, frame i's left sample sits at index 2i.
    for (long long i = 0; i < wav.frames; ++i)
        wav.left.push_back(samples[size_t(i * info.channels)]);
    return wav;
}

QByteArray contentOf(const QString &path) {
    QFile file(path);
    // An unreadable file gives the same empty array as an empty file.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void writeFile(const QString &path, const QByteArray &content) {
    QFile file(path);
    // A short write is as fatal as a failed open, since every later check rests on that file.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) ||
        file.write(content) != content.size())
        qFatal("cannot write %s", qPrintable(path));
}

// Decodes a whole file to WAV through the engine; the engine's last frame report
// and frame count go to *lastFrame and *totalFrames.
Wav decode(const QString &input, const QString &output, int *lastFrame = nullptr,
           int *totalFrames = nullptr) {
    Mp3Play engine;
    // Stays -1 if no FramePlayed arrives, and otherwise holds the last frame reported.
    int last = -1;
    QObject::connect(&engine, &Mp3Play::FramePlayed, [&last](int frame) { last = frame; });
    QSignalSpy ended(&engine, &Mp3Play::PlayEnded);
    // Any failure to open, to start or to end within 10 s returns a default Wav, whose valid is
    // false.
    if (engine.OpenFile(input, output) != 0 || engine.Play() != 0 ||
        !QTest::qWaitFor([&ended] { return ended.count() > 0; }, 10000))
        return {};
    if (lastFrame)
        *lastFrame = last;
    if (totalFrames)
        *totalFrames = engine.TotalFrames();
    return readWav(output);
}

QStringList partFiles(const QString &folder) {
    // QDir::Hidden also lists .part files whose names start with a dot.
    return QDir(folder).entryList({QStringLiteral("*.part")}, QDir::Files | QDir::Hidden);
}

QByteArray randomBytes(qsizetype size, quint32 seed) {
    // A fixed seed gives the same bytes on every run, so damaged files are the same each time.
    QRandomGenerator generator(seed);
    QByteArray bytes(size, Qt::Uninitialized);
    for (char &byte : bytes)
        byte = char(generator.bounded(256));
    return bytes;
}

// Runs a job of the given kind on an open stream to its end, on this thread; *joined
// tells whether it finished from two halves.
bool runJob(Mpg123Stream &stream, const QString &output, WavDecodeJob::Halves halves,
            bool *joined) {
    QString error;
    const std::unique_ptr<WavDecodeJob> job = WavDecodeJob::start(stream, output, halves, &error);
    if (!job)
        return false;
    WavDecodeJob::Status status = WavDecodeJob::Status::More;
    // Steps until the job leaves More. The result is true only for Done, and *joined is set
    // whichever way the job ended.
    while (status == WavDecodeJob::Status::More)
        status = job->step();
    *joined = job->joinedHalves();
    return status == WavDecodeJob::Status::Done;
}

bool decodeByJob(const QString &input, const QString &output, WavDecodeJob::Halves halves,
                 bool *joined) {
    QString error;
    const std::unique_ptr<Mpg123Stream> stream =
        Mpg123Stream::open(input, Mpg123Stream::Output::StreamChannels, &error);
    return stream && runJob(*stream, output, halves, joined);
}

// Always requires the job to report joined halves; Either accepts both outcomes, as long as the
// bytes match the single decode.
enum class Join { Always, Either };

enum Condition { NoCondition, ReadOnlyFolder, FileSizeLimit };

// Makes a folder unwritable, also for the super-user (who ignores permission bits) by
// the file system's immutable flag; undone by the returned guard.
bool makeReadOnly(const QString &folder, std::function<void()> *undo) {
    const QByteArray name = QFile::encodeName(folder);
    // Without root, clearing the owner's write bit is enough, and undo gives the owner read, write
    // and execute back.
    if (geteuid() != 0) {
        if (!QFile::setPermissions(folder, QFile::ReadOwner | QFile::ExeOwner))
            return false;
        *undo = [folder] {
            QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        };
        return true;
    }
    auto setImmutable = [name](bool on) {
        // Opens the folder itself and reads its flags first, so that only the immutable bit
        // changes; false if the open or either ioctl fails.
        const int fd = ::open(name.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (fd < 0)
            return false;
        int flags = 0;
        bool done = ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0;
        flags = on ? flags | FS_IMMUTABLE_FL : flags & ~FS_IMMUTABLE_FL;
        done = done && ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0;
        ::close(fd);
        return done;
    };
    if (!setImmutable(true))
        return false;
    *undo = [setImmutable] {
        setImmutable(false);
    };
    return true;
}

} // namespace

Q_DECLARE_METATYPE(Join)

void Mp3PlayTest::makeBadInputs() {
    // A folder named folder.mp3 serves as an input that is a folder and as an output that is a
    // folder.
    QDir(m_dir.path()).mkpath(QStringLiteral("folder.mp3"));
    QDir(m_dir.path()).mkpath(QStringLiteral("readonly"));
    writeFile(path(QStringLiteral("empty.mp3")), {});
    writeFile(path(QStringLiteral("random.mp3")), randomBytes(64 * 1024, 7));

    SF_INFO format{};
    format.samplerate = 44100;
    format.channels = 2;
    format.format = SF_FORMAT_WAV | SF_FORMAT_PCM_16;
    // song.mp3 holds a 16-bit stereo WAV under an MP3 name, for the "WAV named .mp3" row.
    SNDFILE *wav = sf_open(QFile::encodeName(path(QStringLiteral("song.mp3"))).constData(),
                           SFM_WRITE, &format);
    ToneMp3 tone;
    const QByteArray pcm = tone.pcm();
    // sf_write_short counts shorts, so the byte size is halved.
    sf_write_short(wav, reinterpret_cast<const short *>(pcm.constData()), pcm.size() / 2);
    sf_close(wav);

    const QByteArray stream = contentOf(m_tone);
    // Keeps the first 2/5 of the bytes; badDecodeJobs then asks for at least a quarter of
    // kToneFrames.
    writeFile(path(QStringLiteral("truncated.mp3")), stream.left(stream.size() * 2 / 5));
    QByteArray damaged = stream;
    // Overwrites 4096 bytes from the middle with seeded noise, keeping the file's size.
    damaged.replace(damaged.size() / 2, 4096, randomBytes(4096, 11));
    writeFile(path(QStringLiteral("damaged.mp3")), damaged);
    writeFile(path(kUnicodeName), stream);
}

void Mp3PlayTest::decodeKeepsLengthAndPitch_data() {
    QTest::addColumn<ToneMp3>("tone");
    QTest::addColumn<int>("channels");

    ToneMp3 stereo;
    stereo.seconds = 3.0;
    QTest::newRow("44.1 kHz stereo CBR") << stereo << 2;
    ToneMp3 vbr = stereo;
    vbr.vbr = true;
    QTest::newRow("44.1 kHz stereo VBR") << vbr << 2;
    ToneMp3 mono = stereo;
    mono.sampleRate = 22050;
    mono.channels = 1;
    mono.bitrateKbps = 64;
    QTest::newRow("22.05 kHz mono") << mono << 1;
}

void Mp3PlayTest::decodeKeepsLengthAndPitch() {
    QFETCH(ToneMp3, tone);
    QFETCH(int, channels);

    const QString input = fixture(QStringLiteral("decode.mp3"), tone);
    const QString output = path(QStringLiteral("decoded.wav"));
    Mp3Play engine;
    QList<int> frames;
    connect(&engine, &Mp3Play::FramePlayed, this, [&frames](int frame) { frames << frame; });
    QSignalSpy ended(&engine, &Mp3Play::PlayEnded);
    QSignalSpy errors(&engine, &Mp3Play::Error);

    QCOMPARE(engine.OpenFile(input, output), short(0));
    QCOMPARE(engine.Play(), short(0));
    QCOMPARE(engine.State(), PlayState::Playing);
    // Waits up to 10 s for the end, then 50 ms more, so a second PlayEnded would be seen.
    QTRY_COMPARE_WITH_TIMEOUT(ended.count(), 1, 10000);
    QTest::qWait(50);
    QCOMPARE(ended.count(), 1);
    QCOMPARE(errors.count(), 0);
    QCOMPARE(engine.State(), PlayState::Stopped);
    QVERIFY(!frames.isEmpty());
    // Frame reports count from 0, so the last one must be TotalFrames() - 1.
    QCOMPARE(frames.last(), engine.TotalFrames() - 1);

    const Wav wav = readWav(output);
    QVERIFY(wav.valid);
    QCOMPARE(wav.rate, tone.sampleRate);
    QCOMPARE(wav.channels, channels);
    // 3.0 s at 44100 Hz must give exactly 132300 frames, and 3.0 s at 22050 Hz exactly 66150.
    QCOMPARE(wav.frames, (long long)(tone.seconds * tone.sampleRate));
    // Measures from 0.5 s to 2.5 s, leaving out the edges: samples 22050 to 110250 at 44100 Hz.
    const size_t from = size_t(tone.sampleRate / 2);
    const size_t to = size_t(tone.sampleRate * 5 / 2);
    QVERIFY(qAbs(SignalAnalysis::frequency(wav.left, from, to, wav.rate) - 1000.0) < 5.0);
    // A sine's RMS is its peak over √2; with amplitude 0.5 that is 16383.5 / 1.414 ≈ 11585, and
    // 10% either way passes.
    const double expectedRms = tone.amplitude * 32767.0 / std::sqrt(2.0);
    QVERIFY(qAbs(SignalAnalysis::rms(wav.left, from, to) / expectedRms - 1.0) < 0.1);
    // A decode that ends must leave no .part file in the folder.
    QVERIFY(partFiles(m_dir.path()).isEmpty());
}

void Mp3PlayTest::decodeProgressIsThrottled() {
    Mp3Play engine;
    QList<int> frames;
    connect(&engine, &Mp3Play::FramePlayed, this, [&frames](int frame) { frames << frame; });
    QSignalSpy ended(&engine, &Mp3Play::PlayEnded);
    QCOMPARE(engine.OpenFile(m_longTone, path(QStringLiteral("long.wav"))), short(0));
    QElapsedTimer clock;
    clock.start();
    engine.Play();
    QTRY_COMPARE_WITH_TIMEOUT(ended.count(), 1, 20000);
    const qint64 elapsed = clock.elapsed();

    // Allows one FramePlayed per 20 ms plus two: a decode taking 4000 ms may report at most 202
    // times.
    QVERIFY2(frames.size() <= elapsed / 20 + 2,
             qPrintable(QStringLiteral("%1 events in %2 ms").arg(frames.size()).arg(elapsed)));
    QVERIFY(std::is_sorted(frames.begin(), frames.end()));
    QCOMPARE(frames.last(), engine.TotalFrames() - 1);
    // More than 2000 frames, so the decode takes long enough for the throttle to matter.
    QVERIFY(engine.TotalFrames() > 2000);
}

void Mp3PlayTest::decodingInHalvesGivesOneDecodersSamples_data() {
    QTest::addColumn<ToneMp3>("tone");
    QTest::addColumn<Join>("join");
    QTest::addColumn<qsizetype>("damageAt");

    // Each file is long enough to be decoded in halves.
    ToneMp3 stereo;
    stereo.seconds = 60.0;
    stereo.noise = 0.3;
    QTest::newRow("44.1 kHz stereo CBR") << stereo << Join::Always << qsizetype(0);
    ToneMp3 vbr = stereo;
    vbr.vbr = true;
    QTest::newRow("44.1 kHz stereo VBR") << vbr << Join::Always << qsizetype(0);
    ToneMp3 high = stereo;
    high.sampleRate = 48000;
    high.bitrateKbps = 320;
    QTest::newRow("48 kHz stereo 320 kbps") << high << Join::Always << qsizetype(0);
    ToneMp3 half = vbr;
    half.sampleRate = 22050;
    QTest::newRow("22.05 kHz stereo VBR, 576 samples a frame")
        << half << Join::Always << qsizetype(0);
    ToneMp3 mono = stereo;
    mono.channels = 1;
    QTest::newRow("44.1 kHz mono") << mono << Join::Always << qsizetype(0);
    ToneMp3 bare = stereo;
    bare.infoFrame = false;
    QTest::newRow("no Info frame") << bare << Join::Always << qsizetype(0);
    // At the lowest rates libmpg123 may round a rare sample differently after a seek.
    // LAME writes no Info frame into frames this small.
    ToneMp3 lowest = mono;
    lowest.seconds = 160.0;
    lowest.sampleRate = 8000;
    lowest.bitrateKbps = 8;
    lowest.infoFrame = false;
    QTest::newRow("8 kHz mono 8 kbps") << lowest << Join::Either << qsizetype(0);
    ToneMp3 low = mono;
    low.sampleRate = 48000;
    low.bitrateKbps = 32;
    low.infoFrame = false;
    QTest::newRow("48 kHz mono 32 kbps") << low << Join::Either << qsizetype(0);
    // Reuses the 60 s stereo settings; the test overwrites 4096 bytes from byte 480000 after
    // checking the file is long enough.
    QTest::newRow("damaged where the halves join") << stereo << Join::Either << qsizetype(480000);
}

void Mp3PlayTest::decodingInHalvesGivesOneDecodersSamples() {
    QFETCH(ToneMp3, tone);
    QFETCH(Join, join);
    QFETCH(qsizetype, damageAt);

    const QString input = fixture(QStringLiteral("long-noise.mp3"), tone);
    if (damageAt > 0) {
        QByteArray stream = contentOf(input);
        QVERIFY(stream.size() > damageAt + 4096);
        stream.replace(damageAt, 4096, randomBytes(4096, 5));
        writeFile(input, stream);
    }
    const QString alone = path(QStringLiteral("alone.wav"));
    const QString halves = path(QStringLiteral("halves.wav"));
    bool joined = true;
    // The single decode is the reference, and with Halves::Never it must never report joined
    // halves.
    QVERIFY(decodeByJob(input, alone, WavDecodeJob::Halves::Never, &joined));
    QVERIFY(!joined);
    QVERIFY(decodeByJob(input, halves, WavDecodeJob::Halves::Always, &joined));
    if (join == Join::Always)
        QVERIFY(joined);

    const QByteArray expected = contentOf(alone);
    const QByteArray made = contentOf(halves);
    // Demands more than 44 bytes of header plus one byte per sample, half of 16-bit size: for 60 s
    // stereo at 44100 Hz that is 5292044, so a short reference fails.
    QVERIFY(expected.size() > 44 + tone.seconds * tone.sampleRate * tone.channels);
    QCOMPARE(made.size(), expected.size());
    // Compares whole files, header included, so halves must match the single decode byte for byte.
    QVERIFY(made == expected);
    const Wav wav = readWav(halves);
    QVERIFY(wav.valid);
    QCOMPARE(wav.channels, tone.channels);
    QVERIFY(partFiles(m_dir.path()).isEmpty());
}

void Mp3PlayTest::secondHalfThatDiffersIsNotUsed_data() {
    QTest::addColumn<bool>("stillMp3");

    // The second decoder opens the file by its name after the first one has: a file
    // replaced in between gives it other samples to join, or none.
    QTest::newRow("differs past the join") << true;
    QTest::newRow("no longer an MP3 file") << false;
}

void Mp3PlayTest::secondHalfThatDiffersIsNotUsed() {
    QFETCH(bool, stillMp3);

    ToneMp3 tone;
    tone.seconds = 60.0;
    tone.noise = 0.3;
    const QString input = fixture(QStringLiteral("replaced.mp3"), tone);
    const QString alone = path(QStringLiteral("alone.wav"));
    bool joined = true;
    QVERIFY(decodeByJob(input, alone, WavDecodeJob::Halves::Never, &joined));

    QString error;
    const std::unique_ptr<Mpg123Stream> stream =
        Mpg123Stream::open(input, Mpg123Stream::Output::StreamChannels, &error);
    QVERIFY2(stream, qPrintable(error));
    // A constant bit rate puts the join in the middle of the file's bytes: the change
    // comes some 300 frames past it, within the stretch compared at the join.
    constexpr qsizetype kBytesPastJoin = 300 * 418;
    QByteArray replacement = contentOf(input);
    if (stillMp3)
        replacement.replace(replacement.size() / 2 + kBytesPastJoin, 4096, randomBytes(4096, 7));
    else
        replacement = randomBytes(replacement.size(), 7);
    const QString next = path(QStringLiteral("replacement.mp3"));
    writeFile(next, replacement);
    // Remove then rename puts a new file under the same path, and the second decoder opens that
    // file by name.
    QVERIFY(QFile::remove(input) && QFile::rename(next, input));

    const QString halves = path(QStringLiteral("halves.wav"));
    QVERIFY(runJob(*stream, halves, WavDecodeJob::Halves::Always, &joined));
    // The second half differs, so the job must decode without joining and still give the reference
    // bytes.
    QVERIFY(!joined);
    const QByteArray expected = contentOf(alone);
    QVERIFY(expected.size() > 44 + tone.seconds * tone.sampleRate * tone.channels);
    QVERIFY(contentOf(halves) == expected);
}

void Mp3PlayTest::placedSamplesEndTheFileOrAreCutOff_data() {
    QTest::addColumn<bool>("dropped");
    QTest::addColumn<long long>("expectedFrames");

    // write() gives frames 0-99, place() 100-249; dropped, write() goes on to 199.
    QTest::newRow("placed samples kept") << false << 250LL;
    QTest::newRow("placed samples dropped") << true << 200LL;
}

void Mp3PlayTest::placedSamplesEndTheFileOrAreCutOff() {
    QFETCH(bool, dropped);
    QFETCH(long long, expectedFrames);

    constexpr int kChannels = 2;
    // Each frame's left sample is its running index and its right sample the mark of the call that
    // wrote it, so left checks order and right tells the source.
    auto frames = [](int from, int count, int mark) {
        std::vector<int16_t> samples;
        for (int i = from; i < from + count; ++i)
            samples.insert(samples.end(), {int16_t(i), int16_t(mark)});
        return samples;
    };
    const QString target = path(QStringLiteral("placed.wav"));
    QString error;
    std::unique_ptr<WavFileWriter> writer = WavFileWriter::create(target, 8000, kChannels, &error);
    QVERIFY2(writer, qPrintable(error));
    QVERIFY(writer->write(frames(0, 100, 1).data(), 100));
    // Places frames 100 to 249 after the 100 written; kept, they end the file at 250 frames.
    QVERIFY(writer->place(100, frames(100, 150, 2).data(), 150, &error));
    if (dropped) {
        writer->dropPlaced();
        QVERIFY(writer->write(frames(100, 100, 3).data(), 100));
    }
    QVERIFY2(writer->commit(), qPrintable(writer->errorText()));

    const Wav wav = readWav(target);
    QVERIFY(wav.valid);
    QCOMPARE(wav.frames, expectedFrames);
    // A 44-byte header plus 4 bytes a frame: 250 frames give 1044 bytes and 200 give 844.
    QCOMPARE(QFileInfo(target).size(), 44 + expectedFrames * kChannels * 2);
    for (long long i = 0; i < wav.frames; ++i)
        QCOMPARE(wav.left[size_t(i)], short(i));
    SF_INFO info{};
    SNDFILE *file = sf_open(QFile::encodeName(target).constData(), SFM_READ, &info);
    QVERIFY(file);
    std::vector<short> all(size_t(info.frames * kChannels));
    sf_readf_short(file, all.data(), info.frames);
    sf_close(file);
    const short lastMark = dropped ? 3 : 2;
    // The first frame's right sample carries write's mark 1, and the last one carries mark 3 if
    // the placed frames were dropped, else mark 2.
    QCOMPARE(all[1], short(1));
    QCOMPARE(all.back(), lastMark);
}

void Mp3PlayTest::badDecodeJobs_data() {
    QTest::addColumn<QString>("input");
    QTest::addColumn<QString>("output");
    QTest::addColumn<int>("condition");
    QTest::addColumn<bool>("opens");
    // 0: the job fails; otherwise the least number of frames the WAV file must hold.
    QTest::addColumn<long long>("minFrames");
    // A file whose content the job must leave as it was, or empty.
    QTest::addColumn<QString>("untouched");

    const QString out = path(QStringLiteral("out.wav"));
    const QString existing = path(QStringLiteral("existing.wav"));
    const QString readOnly = path(QStringLiteral("readonly"));

    QTest::newRow("missing input")
        << path(QStringLiteral("missing.mp3")) << out << 0 << false << 0LL << QString();
    QTest::newRow("input is a folder")
        << path(QStringLiteral("folder.mp3")) << out << 0 << false << 0LL << QString();
    QTest::newRow("empty input") << path(QStringLiteral("empty.mp3")) << out << 0 << false << 0LL
                                 << QString();
    QTest::newRow("random bytes") << path(QStringLiteral("random.mp3")) << out << 0 << false << 0LL
                                  << QString();
    QTest::newRow("WAV named .mp3")
        << path(QStringLiteral("song.mp3")) << out << 0 << false << 0LL << QString();
    QTest::newRow("truncated input") << path(QStringLiteral("truncated.mp3")) << out << 0 << true
                                     << kToneFrames / 4 << QString();
    QTest::newRow("damaged in the middle") << path(QStringLiteral("damaged.mp3")) << out << 0
                                           << true << kToneFrames * 4 / 5 << QString();
    QTest::newRow("blanks and non-ASCII letters")
        << path(kUnicodeName) << path(QStringLiteral("Ausgabe für Ärger.wav")) << 0 << true
        << kToneFrames << QString();
    QTest::newRow("existing output replaced")
        << m_tone << existing << 0 << true << kToneFrames << QString();
    QTest::newRow("read-only output folder")
        << m_tone << readOnly + QStringLiteral("/keep.wav") << int(ReadOnlyFolder) << true << 0LL
        << readOnly + QStringLiteral("/keep.wav");
    QTest::newRow("output is a folder")
        << m_tone << path(QStringLiteral("folder.mp3")) << 0 << true << 0LL << QString();
    QTest::newRow("output folder missing")
        << m_tone << path(QStringLiteral("nowhere/out.wav")) << 0 << true << 0LL << QString();
    QTest::newRow("output is the input") << m_tone << m_tone << 0 << true << 0LL << m_tone;
    QTest::newRow("disk full") << m_tone << existing << int(FileSizeLimit) << true << 0LL
                               << existing;
}

void Mp3PlayTest::badDecodeJobs() {
    QFETCH(QString, input);
    QFETCH(QString, output);
    QFETCH(int, condition);
    QFETCH(bool, opens);
    QFETCH(long long, minFrames);
    QFETCH(QString, untouched);

    // Resets before each row: out.wav is removed and both precious files are rewritten, so earlier
    // rows cannot change this one.
    QFile::remove(path(QStringLiteral("out.wav")));
    writeFile(path(QStringLiteral("existing.wav")), "precious content");
    writeFile(path(QStringLiteral("readonly/keep.wav")), "precious content");
    const QByteArray before = untouched.isEmpty() ? QByteArray() : contentOf(untouched);
    const QString folder = QFileInfo(output).absolutePath();

    std::function<void()> undo;
    // Runs undo if a check returns early, so the folder or the file size limit never stays
    // changed.
    auto restore = qScopeGuard([&undo] {
        if (undo)
            undo();
    });
    if (condition == ReadOnlyFolder && !makeReadOnly(folder, &undo))
        QSKIP("this file system cannot make a folder read-only");
    if (condition == FileSizeLimit) {
        // Limits file size to 64 KiB and ignores SIGXFSZ, so a write past the limit fails with an
        // error instead of ending the process.
        rlimit previous{};
        getrlimit(RLIMIT_FSIZE, &previous);
        rlimit small = previous;
        small.rlim_cur = 64 * 1024;
        QCOMPARE(setrlimit(RLIMIT_FSIZE, &small), 0);
        const auto previousHandler = std::signal(SIGXFSZ, SIG_IGN);
        undo = [previous, previousHandler] {
            setrlimit(RLIMIT_FSIZE, &previous);
            std::signal(SIGXFSZ, previousHandler);
        };
    }

    Mp3Play engine;
    QSignalSpy ended(&engine, &Mp3Play::PlayEnded);
    QSignalSpy errors(&engine, &Mp3Play::Error);
    // Whether OpenFile succeeds must match the row; Play is called either way.
    QCOMPARE(engine.OpenFile(input, output) == 0, opens);
    engine.Play();
    // Waits for either end, then 50 ms more so a late extra signal would be counted.
    QTRY_VERIFY_WITH_TIMEOUT(ended.count() + errors.count() > 0, 10000);
    QTest::qWait(50);
    if (undo) {
        // Undone before the checks and cleared, so the guard does not run it a second time.
        undo();
        undo = nullptr;
    }

    if (minFrames > 0) {
        QCOMPARE(errors.count(), 0);
        QCOMPARE(ended.count(), 1);
        const Wav wav = readWav(output);
        QVERIFY(wav.valid);
        // Damaged and truncated inputs may lose frames, but never decode to more than the whole
        // tone.
        QVERIFY2(wav.frames >= minFrames && wav.frames <= kToneFrames,
                 qPrintable(QString::number(wav.frames)));
    } else {
        QCOMPARE(ended.count(), 0);
        QCOMPARE(errors.count(), 1);
        const QString message = errors.first().first().toString();
        // The message names the output file when the input opened, and otherwise the input.
        QVERIFY2(message.contains(QFileInfo(opens ? output : input).fileName()),
                 qPrintable(message));
        // A failed job leaves no output file, except where the output is a file that must stay
        // unchanged or is a folder.
        if (output != untouched && !QFileInfo(output).isDir())
            QVERIFY(!QFileInfo::exists(output));
    }
    if (!untouched.isEmpty())
        QCOMPARE(contentOf(untouched), before);
    // The output folder may not exist, as in the "output folder missing" row.
    if (QFileInfo(folder).isDir())
        QVERIFY2(partFiles(folder).isEmpty(), qPrintable(partFiles(folder).join(u' ')));
    QCOMPARE(engine.State(), PlayState::Stopped);
}

void Mp3PlayTest::stopCancelsDecodeJob() {
    const QString output = path(QStringLiteral("cancelled.wav"));
    Mp3Play engine;
    QSignalSpy ended(&engine, &Mp3Play::PlayEnded);
    QSignalSpy errors(&engine, &Mp3Play::Error);
    QCOMPARE(engine.OpenFile(m_longTone, output), short(0));
    engine.Play();
    // Stop comes right after Play; the 300 ms wait gives any late signal or file time to appear.
    engine.Stop();
    QCOMPARE(engine.State(), PlayState::Stopped);
    QTest::qWait(300);
    QCOMPARE(ended.count(), 0);
    QCOMPARE(errors.count(), 0);
    QVERIFY(!QFileInfo::exists(output));
    QVERIFY(partFiles(m_dir.path()).isEmpty());
}

void Mp3PlayTest::destroyingEngineCancelsDecodeJob() {
    const QString output = path(QStringLiteral("abandoned.wav"));
    {
        Mp3Play engine;
        QCOMPARE(engine.OpenFile(m_longTone, output), short(0));
        // The engine is destroyed at the end of this block while it is still decoding.
        engine.Play();
    }
    QVERIFY(!QFileInfo::exists(output));
    QVERIFY(partFiles(m_dir.path()).isEmpty());
}

void Mp3PlayTest::unopenedFileDoesNotPlay_data() {
    QTest::addColumn<QString>("input");
    QTest::newRow("empty path") << QString();
    QTest::newRow("missing") << path(QStringLiteral("missing.mp3"));
    QTest::newRow("folder") << path(QStringLiteral("folder.mp3"));
    QTest::newRow("empty") << path(QStringLiteral("empty.mp3"));
    QTest::newRow("random bytes") << path(QStringLiteral("random.mp3"));
}

void Mp3PlayTest::unopenedFileDoesNotPlay() {
    QFETCH(QString, input);
    Mp3Play engine;
    QSignalSpy frames(&engine, &Mp3Play::FramePlayed);
    QSignalSpy ended(&engine, &Mp3Play::PlayEnded);
    QSignalSpy errors(&engine, &Mp3Play::Error);
    // No output path is given, so these rows exercise opening alone.
    QVERIFY(engine.OpenFile(input, QString()) != 0);
    QVERIFY(engine.Play() != 0);
    QCOMPARE(engine.State(), PlayState::Stopped);
    QTest::qWait(200);
    QCOMPARE(frames.count(), 0);
    QCOMPARE(ended.count(), 0);
    QCOMPARE(errors.count(), 0);
}

void Mp3PlayTest::joinedStreamsCountWhole() {
    Mp3Play engine;
    QCOMPARE(engine.OpenFile(m_joined, QString()), short(0));
    QCOMPARE(engine.TotalFrames(), m_joinedFrames);
    QCOMPARE(engine.TotalLength(), 4);
    // Counts 1152 samples a frame at 44100 Hz: 153 frames, for instance, give about 3.997 s.
    const double seconds = m_joinedFrames * 1152.0 / 44100.0;
    // Average kbps is bytes * 8 / seconds / 1000, and the engine's Bitrate must come within 3 of
    // it.
    const double average = QFileInfo(m_joined).size() * 8.0 / seconds / 1000.0;
    QVERIFY2(qAbs(engine.Bitrate() - average) <= 3.0,
             qPrintable(QStringLiteral("%1 against %2").arg(engine.Bitrate()).arg(average)));

    // The decoder's progress runs through both streams, and so does its WAV file.
    int last = -1;
    int total = 0;
    const Wav wav = decode(m_joined, path(QStringLiteral("joined.wav")), &last, &total);
    QVERIFY(wav.valid);
    QCOMPARE(total, m_joinedFrames);
    QCOMPARE(last, m_joinedFrames - 1);
    QVERIFY2(qAbs(double(wav.frames) / wav.rate - seconds) < 0.05,
             qPrintable(QString::number(wav.frames)));
    // The stretch from 2.5 s to 3.5 s must measure 1500 Hz within 10 Hz.
    const double second = SignalAnalysis::frequency(wav.left, size_t(wav.rate * 2.5),
                                                    size_t(wav.rate * 3.5), wav.rate);
    QVERIFY2(qAbs(second - 1500.0) < 10.0, qPrintable(QString::number(second)));
}

void Mp3PlayTest::cutShortKeepsStartTrimmed_data() {
    QTest::addColumn<ToneMp3>("tone");
    ToneMp3 cbr;
    QTest::newRow("44.1 kHz stereo CBR") << cbr;
    ToneMp3 vbr = cbr;
    vbr.vbr = true;
    QTest::newRow("44.1 kHz stereo VBR") << vbr;
    ToneMp3 mono = cbr;
    mono.sampleRate = 22050;
    mono.channels = 1;
    mono.bitrateKbps = 64;
    QTest::newRow("22.05 kHz mono CBR") << mono;
}

// A file cut short after encoding decodes to the start of the whole file's samples:
// the encoder's delay is still left out, although its Info frame no longer fits.
void Mp3PlayTest::cutShortKeepsStartTrimmed() {
    QFETCH(ToneMp3, tone);
    const QString whole = fixture(QStringLiteral("whole.mp3"), tone);
    const QByteArray stream = contentOf(whole);
    const QString cut = path(QStringLiteral("cut.mp3"));
    // Keeps the first half of the file's bytes.
    writeFile(cut, stream.left(stream.size() / 2));

    const Wav full = decode(whole, path(QStringLiteral("whole.wav")));
    int total = 0;
    const Wav part = decode(cut, path(QStringLiteral("cut.wav")), nullptr, &total);
    QVERIFY(full.valid && part.valid);
    QCOMPARE(full.frames, (long long)(tone.seconds * tone.sampleRate));
    // Half the bytes must give between a third and two thirds of the whole file's frames.
    QVERIFY2(part.frames > full.frames / 3 && part.frames < full.frames * 2 / 3,
             qPrintable(QString::number(part.frames)));
    // All but the last, unfinished frame.
    const long long compared = part.frames - 1152;
    long long firstDifference = -1;
    for (long long i = 0; i < compared && firstDifference < 0; ++i) {
        if (part.left[size_t(i)] != full.left[size_t(i)])
            firstDifference = i;
    }
    QCOMPARE(firstDifference, -1LL);
    // 1152 samples a frame at 32 kHz and above, 576 below. At 22050 Hz mono, 100 frames are 2.61
    // s, and the WAV's length must come within 0.06 s of that.
    const double samplesPerFrame = tone.sampleRate >= 32000 ? 1152.0 : 576.0;
    QVERIFY2(qAbs(total * samplesPerFrame / tone.sampleRate - double(part.frames) / part.rate) <
                 0.06,
             qPrintable(QString::number(total)));
}
