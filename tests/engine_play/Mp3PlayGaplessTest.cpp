#include "tests/engine_play/Mp3PlayTest.h"

#include "engine/Mp3Play.h"
#include "engine/Mpg123Stream.h"
#include "tests/engine_play/CaptureOutput.h"
#include "tests/engine_play/CapturedSound.h"
#include "tests/engine_play/MonitorRecorder.h"
#include "tests/support/SoundServerRequirement.h"

#include <QElapsedTimer>
#include <QFile>
#include <QSignalSpy>
#include <QTest>

#include <algorithm>
#include <cmath>

namespace {

constexpr int kRate = MonitorRecorder::kRate;

// The gapless decode of a file in stereo, from the start of an MPEG frame on.
std::vector<short> decoded(const QString &path, int fromFrame = 0) {
    QString error;
    const std::unique_ptr<Mpg123Stream> stream =
        Mpg123Stream::open(path, Mpg123Stream::Output::Stereo, &error);
    if (!stream || (fromFrame > 0 && !stream->seekFrame(fromFrame)))
        return {};
    std::vector<short> samples;
    std::vector<short> block(2 * 4096);
    Mpg123Stream::ReadStatus status = Mpg123Stream::ReadStatus::More;
    while (status == Mpg123Stream::ReadStatus::More) {
        const long long frames = stream->read(block.data(), 4096, &status);
        samples.insert(samples.end(), block.begin(), block.begin() + frames * 2);
    }
    return samples;
}

int totalFramesOf(const QString &path) {
    QString error;
    const std::unique_ptr<Mpg123Stream> stream =
        Mpg123Stream::open(path, Mpg123Stream::Output::Stereo, &error);
    return stream ? stream->info().totalFrames : -1;
}

std::vector<short> leftOf(const std::vector<short> &stereo) {
    std::vector<short> left(stereo.size() / 2);
    for (size_t i = 0; i < left.size(); ++i)
        left[i] = stereo[2 * i];
    return left;
}

// Where samples first differ, for a failure message.
QString firstDifference(const std::vector<short> &heard, const std::vector<short> &expected) {
    const auto [a, b] = std::mismatch(heard.begin(), heard.end(), expected.begin(), expected.end());
    return QStringLiteral("%1 samples against %2, first difference at %3")
        .arg(heard.size())
        .arg(expected.size())
        .arg(a - heard.begin());
}

// Plays files one after another as a playlist does: the first is opened to play, and
// each next one is queued as soon as the one before is open or has started. Records the
// frames reported, with -1 where a file started, and what the engine said then.
struct FollowOnRun {
    FollowOnRun(Mp3Play &engine, const QStringList &files) : files(files) {
        QObject::connect(&engine, &Mp3Play::FileOpened, &engine, [this, &engine] {
            engine.QueueNext(this->files.value(1));
            engine.Play();
            clock.start();
        });
        QObject::connect(&engine, &Mp3Play::NextStarted, &engine, [this, &engine] {
            startedAtMs << clock.elapsed();
            states << engine.State();
            totals << engine.TotalFrames();
            frames << -1;
            engine.QueueNext(this->files.value(startedAtMs.size() + 1));
        });
        QObject::connect(&engine, &Mp3Play::FramePlayed, &engine,
                         [this](int frame) { frames << frame; });
        engine.OpenForPlaying(files.first());
    }

    // Each file's frames are counted from near 0 and never past its own end.
    bool framesFollowFiles(const QList<int> &fileTotals) const {
        int file = 0;
        bool justStarted = false;
        for (const int frame : frames) {
            if (frame == -1) {
                ++file;
                justStarted = true;
                continue;
            }
            const bool fits = frame <= fileTotals.value(file) && (!justStarted || frame < 5);
            if (!fits) {
                qWarning("file %d reported frame %d", file, frame);
                return false;
            }
            justStarted = false;
        }
        return file == fileTotals.size() - 1;
    }

    QStringList files;
    QElapsedTimer clock;
    QList<qint64> startedAtMs;
    QList<PlayState> states;
    QList<int> totals;
    QList<int> frames;
};

} // namespace

// Three parts of one tone, played one after another into a capturing output: one output
// stream holding exactly the three decodes joined, and each part taking over when its
// first sample is heard.
void Mp3PlayTest::followOnJoinsDecodesExactly() {
    auto sound = std::make_shared<CapturedSound>();
    Mp3Play engine([sound] { return std::make_unique<CaptureOutput>(sound); });
    QSignalSpy ended(&engine, &Mp3Play::PlayEnded);
    const FollowOnRun run(engine, m_parts);
    QVERIFY(ended.wait(10000));
    QTest::qWait(300);
    QCOMPARE(ended.count(), 1);

    std::vector<short> expected;
    QList<int> totals;
    for (const QString &part : m_parts) {
        const std::vector<short> samples = decoded(part);
        expected.insert(expected.end(), samples.begin(), samples.end());
        totals << totalFramesOf(part);
    }
    const std::vector<CapturedSound::Stream> streams = sound->streams();
    QCOMPARE(streams.size(), size_t(1));
    QVERIFY2(streams.front().samples == expected,
             qPrintable(firstDifference(streams.front().samples, expected)));

    QCOMPARE(run.states, QList<PlayState>({PlayState::Playing, PlayState::Playing}));
    QCOMPARE(run.totals, totals.mid(1));
    QVERIFY(run.framesFollowFiles(totals));
    // The output's clock starts with the first sample written: the parts are heard from
    // 1.3 s and from 2.07 s on.
    QCOMPARE(run.startedAtMs.size(), 2);
    for (const auto &[at, due] : {std::pair{run.startedAtMs[0], 1300}, {run.startedAtMs[1], 2070}})
        QVERIFY2(at >= due - 20 && at < due + 200, qPrintable(QString::number(at)));
}

// The same parts through the sound server: the null sink's monitor hears the three
// decodes joined, sample for sample across the joins, and each part is announced as the
// monitor hears it begin.
void Mp3PlayTest::followOnIsHeardWithoutSeam() {
    SKIP_WITHOUT_SOUND_SERVER(m_recorder, "no sound server: run the tests through ./test.sh");
    MonitorRecorder &recorder = *m_recorder;
    recorder.clear();
    Mp3Play engine;
    QSignalSpy ended(&engine, &Mp3Play::PlayEnded);
    QList<size_t> recordedAtStart;
    connect(&engine, &Mp3Play::NextStarted, this,
            [&recordedAtStart, &recorder] { recordedAtStart << recorder.left().size(); });
    const FollowOnRun run(engine, m_parts);
    QVERIFY(ended.wait(10000));
    QTest::qWait(300);
    const std::vector<short> heard = recorder.left();

    std::vector<short> expected;
    QList<size_t> joins;
    QList<int> totals;
    for (const QString &part : m_parts) {
        const std::vector<short> left = leftOf(decoded(part));
        expected.insert(expected.end(), left.begin(), left.end());
        joins << expected.size();
        totals << totalFramesOf(part);
    }
    // The monitor may miss a few milliseconds where a stream starts or ends (its sink
    // mixes ahead and rewinds for a stream that comes or goes), so what is compared
    // leaves out kEdge at either end; both joins lie well inside.
    const size_t kEdge = kRate / 50;
    QVERIFY(expected.size() > 2 * kEdge && joins[0] > kEdge && joins[1] + kEdge < expected.size());
    // Aligned first on the onset, then where the recording differs least from the decodes
    // near it: the tone matches itself a period away, its coding noise only once.
    const auto loud = [](short sample) {
        return std::abs(int(sample)) > 1000;
    };
    const auto heardOnset = size_t(std::find_if(heard.begin(), heard.end(), loud) - heard.begin());
    const auto expectedOnset =
        size_t(std::find_if(expected.begin(), expected.end(), loud) - expected.begin());
    QVERIFY(heardOnset < heard.size() && heardOnset >= expectedOnset);
    constexpr long long kSearch = 1024;
    constexpr size_t kWindow = 8192;
    const long long roughLag = (long long)heardOnset - (long long)expectedOnset;
    long long lag = roughLag;
    double least = -1.0;
    for (long long candidate = std::max(0LL, roughLag - kSearch); candidate <= roughLag + kSearch;
         ++candidate) {
        double sum = 0.0;
        for (size_t i = kEdge; i < kEdge + kWindow && size_t(candidate) + i < heard.size(); ++i) {
            const double difference = double(heard[size_t(candidate) + i]) - expected[i];
            sum += difference * difference;
        }
        if (least < 0.0 || sum < least) {
            least = sum;
            lag = candidate;
        }
    }
    QVERIFY2(size_t(lag) + expected.size() <= heard.size(),
             qPrintable(QStringLiteral("heard %1 samples after the onset, expected %2")
                            .arg(heard.size() - size_t(lag))
                            .arg(expected.size())));
    double cross = 0.0;
    double power = 0.0;
    for (size_t i = kEdge; i < expected.size() - kEdge; ++i) {
        cross += double(heard[size_t(lag) + i]) * expected[i];
        power += double(expected[i]) * expected[i];
    }
    const double gain = cross / power;
    QVERIFY2(gain > 0.9 && gain < 1.1, qPrintable(QString::number(gain)));
    // Rounding after the gain: a sample lost or repeated anywhere shifts the rest of the
    // tone by a sample, a difference of up to two thousand.
    constexpr double kTolerance = 3.0;
    size_t worstAt = 0;
    double worst = 0.0;
    for (size_t i = kEdge; i < expected.size() - kEdge; ++i) {
        const double difference = std::abs(heard[size_t(lag) + i] - gain * expected[i]);
        if (difference > worst) {
            worst = difference;
            worstAt = i;
        }
    }
    QVERIFY2(worst <= kTolerance, qPrintable(QStringLiteral("%1 off at %2 of %3, joins at %4, %5")
                                                 .arg(worst)
                                                 .arg(worstAt)
                                                 .arg(expected.size())
                                                 .arg(joins[0])
                                                 .arg(joins[1])));

    QCOMPARE(run.states, QList<PlayState>({PlayState::Playing, PlayState::Playing}));
    QCOMPARE(run.totals, totals.mid(1));
    QVERIFY(run.framesFollowFiles(totals));
    // Announced when the monitor reached the join, give or take its buffering and the
    // time the announcement takes to reach this thread.
    QCOMPARE(recordedAtStart.size(), qsizetype(2));
    for (int i = 0; i < 2; ++i) {
        const double offMs =
            (double(recordedAtStart[i]) - double(size_t(lag) + joins[i])) * 1000.0 / kRate;
        QVERIFY2(std::abs(offMs) < 150.0, qPrintable(QStringLiteral("%1 ms").arg(offMs)));
    }
}

namespace {
enum class Interruption { None, Seek, SeekPastEnd, PauseAndResume, QueueNothing, Stop, OpenAgain };
} // namespace
Q_DECLARE_METATYPE(Interruption)

void Mp3PlayTest::queuedFileDropsAndFollows_data() {
    QTest::addColumn<QString>("current");
    QTest::addColumn<QString>("queued");
    QTest::addColumn<Interruption>("interruption");
    // The first output stream is cut short somewhere in these pieces ("" when it is not);
    // the streams after it (or all of them) hold exactly the pieces of `then`. A piece
    // is a fixture's decode, "@N" from frame N on.
    QTest::addColumn<QString>("cutShort");
    QTest::addColumn<QString>("then");
    QTest::addColumn<QList<int>>("streamRates");
    QTest::addColumn<int>("started");
    QTest::addColumn<bool>("failed");
    QTest::addColumn<bool>("ended");

    const QList<int> one{44100};
    const QList<int> two{44100, 44100};
    QTest::newRow("nothing happens") << "a"
                                     << "b" << Interruption::None << ""
                                     << "a+b" << one << 1 << false << true;
    QTest::newRow("seek within the current file") << "a"
                                                  << "b" << Interruption::Seek << "a"
                                                  << "a@5+b" << two << 1 << false << true;
    QTest::newRow("seek past the end moves on") << "a"
                                                << "b" << Interruption::SeekPastEnd << "a"
                                                << "b" << two << 1 << false << true;
    QTest::newRow("pause and resume") << "a"
                                      << "b" << Interruption::PauseAndResume << ""
                                      << "a+b" << one << 1 << false << true;
    QTest::newRow("queue nothing") << "a"
                                   << "b" << Interruption::QueueNothing << ""
                                   << "a" << two << 0 << false << true;
    QTest::newRow("stop") << "a"
                          << "b" << Interruption::Stop << "a"
                          << "" << one << 0 << false << false;
    QTest::newRow("open for playing") << "a"
                                      << "b" << Interruption::OpenAgain << "a"
                                      << "a" << two << 0 << false << true;
    QTest::newRow("another rate after a drain")
        << "a"
        << "b22" << Interruption::None << ""
        << "a+b22" << QList<int>{44100, 22050} << 1 << false << true;
    QTest::newRow("mono, then stereo") << "mono"
                                       << "b" << Interruption::None << ""
                                       << "mono+b" << one << 1 << false << true;
    QTest::newRow("cannot be opened") << "a"
                                      << "random.mp3" << Interruption::None << ""
                                      << "a" << one << 0 << true << true;
}

// What is heard when a queued file, partly written behind the current one, is dropped or
// kept, and when it cannot follow in the same stream.
void Mp3PlayTest::queuedFileDropsAndFollows() {
    QFETCH(QString, current);
    QFETCH(QString, queued);
    QFETCH(Interruption, interruption);
    QFETCH(QString, cutShort);
    QFETCH(QString, then);
    QFETCH(QList<int>, streamRates);
    QFETCH(int, started);
    QFETCH(bool, failed);
    QFETCH(bool, ended);

    // Shorter than the output holds: the queued file is partly written once playing starts.
    ToneMp3 a;
    a.seconds = 0.6;
    ToneMp3 b;
    b.seconds = 1.0;
    b.frequency = 1500.0;
    ToneMp3 b22 = a;
    b22.sampleRate = 22050;
    b22.bitrateKbps = 64;
    ToneMp3 mono = a;
    mono.channels = 1;
    mono.frequency = 500.0;
    const QMap<QString, QString> files{{"a", fixture("follow-a.mp3", a)},
                                       {"b", fixture("follow-b.mp3", b)},
                                       {"b22", fixture("follow-b22.mp3", b22)},
                                       {"mono", fixture("follow-mono.mp3", mono)},
                                       {"random.mp3", path("random.mp3")}};
    const auto pieces = [&files](const QString &spec) {
        std::vector<short> samples;
        for (const QString &piece : spec.split(u'+', Qt::SkipEmptyParts)) {
            const QStringList parts = piece.split(u'@');
            const std::vector<short> more = decoded(files[parts[0]], parts.value(1).toInt());
            samples.insert(samples.end(), more.begin(), more.end());
        }
        return samples;
    };

    auto sound = std::make_shared<CapturedSound>();
    Mp3Play engine([sound] { return std::make_unique<CaptureOutput>(sound); });
    QSignalSpy opened(&engine, &Mp3Play::FileOpened);
    QSignalSpy nextStarted(&engine, &Mp3Play::NextStarted);
    QSignalSpy nextFailed(&engine, &Mp3Play::NextFailed);
    QSignalSpy playEnded(&engine, &Mp3Play::PlayEnded);
    engine.OpenForPlaying(files[current]);
    QVERIFY(opened.wait(5000));
    engine.QueueNext(files[queued]);
    QCOMPARE(engine.Play(), short(0));
    if (interruption != Interruption::None) {
        const auto currentFrames = (long long)pieces(current).size() / 2;
        QTRY_VERIFY_WITH_TIMEOUT(sound->framesInLastStream() > currentFrames, 3000);
        QTest::qWait(150);
    }
    switch (interruption) {
    case Interruption::None:
        break;
    case Interruption::Seek:
        QCOMPARE(engine.Seek(5), short(0));
        break;
    case Interruption::SeekPastEnd:
        QCOMPARE(engine.Seek(engine.TotalFrames()), short(0));
        break;
    case Interruption::PauseAndResume:
        engine.Pause();
        QTest::qWait(200);
        engine.Pause();
        break;
    case Interruption::QueueNothing:
        engine.QueueNext(QString());
        break;
    case Interruption::Stop:
        engine.Stop();
        break;
    case Interruption::OpenAgain:
        engine.OpenForPlaying(files[current]);
        QVERIFY(opened.wait(5000));
        engine.Play();
        break;
    }
    if (ended)
        QVERIFY(playEnded.wait(8000));
    QTest::qWait(ended ? 300 : 2500);

    const std::vector<CapturedSound::Stream> streams = sound->streams();
    QList<int> rates;
    for (const CapturedSound::Stream &stream : streams)
        rates << stream.rate;
    QCOMPARE(rates, streamRates);
    auto rest = streams.begin();
    if (!cutShort.isEmpty()) {
        const std::vector<short> whole = pieces(cutShort);
        const std::vector<short> &first = rest->samples;
        QVERIFY2(!first.empty() && first.size() < whole.size() &&
                     std::equal(first.begin(), first.end(), whole.begin()),
                 qPrintable(firstDifference(first, whole)));
        ++rest;
    }
    std::vector<short> after;
    for (; rest != streams.end(); ++rest)
        after.insert(after.end(), rest->samples.begin(), rest->samples.end());
    const std::vector<short> expected = pieces(then);
    QVERIFY2(after == expected, qPrintable(firstDifference(after, expected)));

    QCOMPARE(nextStarted.count(), started);
    QCOMPARE(nextFailed.count(), failed ? 1 : 0);
    if (failed) {
        QCOMPARE(nextFailed.first().at(0).toString(), files[queued]);
        QVERIFY(!nextFailed.first().at(1).toString().isEmpty());
    }
    QCOMPARE(playEnded.count(), ended ? 1 : 0);
}

namespace {
enum class QueueMoment { BeforePlay, AfterPlay, AfterLastWrite, AfterPlayThenSeekPastEnd };
} // namespace
Q_DECLARE_METATYPE(QueueMoment)

void Mp3PlayTest::slowOpenFollowsWithoutUnderrun_data() {
    QTest::addColumn<int>("bufferMs");
    QTest::addColumn<double>("currentSeconds");
    QTest::addColumn<int>("junkKilobytes");
    QTest::addColumn<QueueMoment>("queued");
    // How many output streams there are, whether the first is cut short, and whether the
    // queued file is heard.
    QTest::addColumn<int>("streamCount");
    QTest::addColumn<bool>("firstCutShort");
    QTest::addColumn<bool>("followed");

    // The open takes a second or more: fed from the thread that opens, an output holding
    // a second of sound would run dry.
    QTest::newRow("opens while the current file is written")
        << 0 << 6.0 << 3072 << QueueMoment::AfterPlay << 1 << false << true;
    // The current file is written whole at once, while the open has only begun: the
    // output plays on without a drain until the queued file follows.
    QTest::newRow("opens after the last sample was written")
        << 4000 << 2.0 << 1024 << QueueMoment::BeforePlay << 1 << false << true;
    // Nothing was queued when the last sample was written: the output drains, and the
    // queued file starts a stream of its own.
    QTest::newRow("queued after the last sample was written")
        << 0 << 2.0 << 0 << QueueMoment::AfterLastWrite << 2 << false << true;
    // Past the end with the queued file still opening, it has kLateNextWait to open.
    QTest::newRow("seek past the end while it opens")
        << 0 << 2.0 << 256 << QueueMoment::AfterPlayThenSeekPastEnd << 2 << true << true;
}

// A queued file whose open searches kilobytes of zeros before its first frame, queued at
// different moments: what is heard of it, and the output never runs dry.
void Mp3PlayTest::slowOpenFollowsWithoutUnderrun() {
    QFETCH(int, bufferMs);
    QFETCH(double, currentSeconds);
    QFETCH(int, junkKilobytes);
    QFETCH(QueueMoment, queued);
    QFETCH(int, streamCount);
    QFETCH(bool, firstCutShort);
    QFETCH(bool, followed);
    ToneMp3 tone;
    tone.seconds = currentSeconds;
    const QString current = fixture(QStringLiteral("slow-current.mp3"), tone);
    tone.seconds = 1.0;
    tone.frequency = 1500.0;
    tone.vbr = true;
    const QString slow = path(QStringLiteral("slow-next.mp3"));
    const QByteArray data = QByteArray(junkKilobytes << 10, '\0') + tone.encode();
    QFile file(slow);
    QVERIFY(file.open(QIODevice::WriteOnly) && file.write(data) == data.size());
    file.close();

    auto sound = std::make_shared<CapturedSound>();
    Mp3Play engine([sound, bufferMs] { return std::make_unique<CaptureOutput>(sound, bufferMs); });
    QSignalSpy opened(&engine, &Mp3Play::FileOpened);
    QSignalSpy started(&engine, &Mp3Play::NextStarted);
    QSignalSpy failed(&engine, &Mp3Play::NextFailed);
    QSignalSpy ended(&engine, &Mp3Play::PlayEnded);
    engine.OpenForPlaying(current);
    QVERIFY(opened.wait(5000));
    const std::vector<short> first = decoded(current);
    switch (queued) {
    case QueueMoment::BeforePlay:
        engine.QueueNext(slow);
        engine.Play();
        break;
    case QueueMoment::AfterPlay:
    case QueueMoment::AfterPlayThenSeekPastEnd:
        engine.Play();
        QTest::qWait(100);
        engine.QueueNext(slow);
        if (queued == QueueMoment::AfterPlayThenSeekPastEnd)
            engine.Seek(engine.TotalFrames());
        break;
    case QueueMoment::AfterLastWrite:
        engine.Play();
        QTRY_COMPARE_WITH_TIMEOUT(sound->framesInLastStream(), (long long)first.size() / 2, 3000);
        engine.QueueNext(slow);
        break;
    }
    QVERIFY(ended.wait(int(currentSeconds * 1000) + 5000));
    QTest::qWait(200);

    const std::vector<CapturedSound::Stream> streams = sound->streams();
    QCOMPARE(int(streams.size()), streamCount);
    std::vector<short> heard;
    std::vector<short> expected = first;
    if (firstCutShort) {
        const std::vector<short> &cut = streams.front().samples;
        QVERIFY(cut.size() < first.size() && std::equal(cut.begin(), cut.end(), first.begin()));
        expected.clear();
    } else {
        heard = streams.front().samples;
    }
    for (size_t i = 1; i < streams.size(); ++i)
        heard.insert(heard.end(), streams[i].samples.begin(), streams[i].samples.end());
    if (followed) {
        const std::vector<short> second = decoded(slow);
        expected.insert(expected.end(), second.begin(), second.end());
    }
    QVERIFY2(heard == expected, qPrintable(firstDifference(heard, expected)));
    QCOMPARE(sound->underruns(), 0);
    QCOMPARE(started.count(), followed ? 1 : 0);
    QCOMPARE(failed.count(), 0);
    QCOMPARE(ended.count(), 1);
}
