/*
 * Runs Mp3Play on MP3 fixtures that the test writes into one temporary directory. It checks the
 * stream properties read on open, the tags and genre names, and what the engine does with no file
 * open. initTestCase must run first. It starts recording the null sink's monitor only if a sound
 * server answers within 2000 ms. It then writes the shared tone, long, joined and split fixtures
 * and calls makeBadInputs. Each data-driven test writes its own fixture under one fixed name, once
 * per row, and its expected values come from that row's ToneMp3 settings and the frame count that
 * fixture reports.
 */
#include "tests/engine_play/Mp3PlayTest.h"

#include "engine/Mp3Play.h"
#include "engine/PulseConnection.h"
#include "tests/engine_play/MonitorRecorder.h"
#include "tests/support/TestEnvironment.h"

#include <QFile>
#include <QFileInfo>
#include <QSignalSpy>

#include <cmath>

// Defined here rather than in the header because the std::unique_ptr<MonitorRecorder> member needs
// the complete type where it is destroyed.
Mp3PlayTest::Mp3PlayTest() = default;
Mp3PlayTest::~Mp3PlayTest() = default;

void Mp3PlayTest::initTestCase() {
    QVERIFY(m_dir.isValid());
    // Without a server m_recorder stays null; if the server is reachable but recording cannot
    // start, the whole test case fails.
    if (PulseConnection::serverReachable(2000)) {
        m_recorder = std::make_unique<MonitorRecorder>();
        QVERIFY2(m_recorder->start(), "parec cannot record the null sink's monitor");
    }
    ToneMp3 tone;
    tone.seconds = 3.0;
    m_tone = fixture(QStringLiteral("tone.mp3"), tone, &m_toneFrames);
    ToneMp3 longTone;
    longTone.seconds = 60.0;
    longTone.sampleRate = 22050;
    longTone.bitrateKbps = 64;
    m_longTone = fixture(QStringLiteral("long.mp3"), longTone);
    ToneMp3 first;
    first.vbr = true;
    ToneMp3 second = first;
    second.frequency = 1500.0;
    int firstFrames = 0;
    int secondFrames = 0;
    // The two encodings are joined as raw bytes into one file. The second copies the first's VBR
    // settings and changes only the frequency to 1500 Hz.
    const QByteArray joined = first.encode(&firstFrames) + second.encode(&secondFrames);
    m_joined = path(QStringLiteral("joined.mp3"));
    QFile joinedFile(m_joined);
    QVERIFY(joinedFile.open(QIODevice::WriteOnly) && joinedFile.write(joined) == joined.size());
    // The +1 counts the second stream's Info frame, which sits mid-file and is played as a frame;
    // the first stream's Info frame is not counted.
    m_joinedFrames = firstFrames + 1 + secondFrames;
    long long start = 0;
    // startSample carries the running sample count, so each part continues the same tone. At 44100
    // Hz the parts start at 0, 57330 and 57330 + 33957 = 91287.
    for (const double seconds : {1.3, 0.77, 2.1}) {
        ToneMp3 part;
        part.seconds = seconds;
        part.startSample = start;
        start += std::llround(seconds * part.sampleRate);
        // Names run part1.mp3 to part3.mp3, taken from the list's size before appending.
        m_parts << fixture(QStringLiteral("part%1.mp3").arg(m_parts.size() + 1), part);
    }
    makeBadInputs();
}

QString Mp3PlayTest::path(const QString &name) const {
    return m_dir.filePath(name);
}

QString Mp3PlayTest::fixture(const QString &name, const ToneMp3 &tone, int *audioFrames) {
    const QString file = path(name);
    // qFatal ends the whole run, not just the current test, because a function returning QString
    // cannot use QVERIFY.
    if (!tone.writeTo(file, audioFrames))
        qFatal("cannot write the fixture %s", qPrintable(name));
    return file;
}

// Returns false if no FramePlayed at or past frame arrives within timeoutMs.
bool Mp3PlayTest::waitForFrame(Mp3Play &engine, int frame, int timeoutMs) {
    int last = -1;
    QMetaObject::Connection connection =
        QObject::connect(&engine, &Mp3Play::FramePlayed, [&last](int f) { last = f; });
    // qWaitFor runs the event loop, so queued FramePlayed signals are delivered while it waits.
    const bool reached = QTest::qWaitFor([&last, frame] { return last >= frame; }, timeoutMs);
    // Disconnecting before returning keeps later FramePlayed signals from writing to last after it
    // has gone out of scope.
    QObject::disconnect(connection);
    return reached;
}

void Mp3PlayTest::streamProperties_data() {
    QTest::addColumn<ToneMp3>("tone");
    QTest::addColumn<int>("version");
    QTest::addColumn<int>("mode");
    QTest::addColumn<int>("channels");
    QTest::addColumn<int>("kiloHertz");
    // -1: the average over the file.
    QTest::addColumn<int>("kbps");
    // Frame duration in ms. For example, 1152 samples / 44100 Hz = 26.12 ms, 576 / 22050 = 26.12
    // ms for MPEG 2, and 576 / 11025 = 52.24 ms for MPEG 2.5.
    QTest::addColumn<float>("frameMs");
    QTest::addColumn<int>("seconds");
    QTest::addColumn<bool>("copyrighted");
    QTest::addColumn<bool>("original");
    QTest::addColumn<bool>("crc");

    ToneMp3 cbr;
    cbr.seconds = 3.0;
    // The kiloHertz column is the rate truncated to whole kHz: 44 for 44100, 22 for 22050, 11 for
    // 11025.
    QTest::newRow("CBR with Info frame")
        << cbr << 1 << 1 << 0 << 44 << 128 << 26.12f << 3 << false << true << false;
    ToneMp3 bare = cbr;
    bare.infoFrame = false;
    QTest::newRow("CBR without Info frame")
        << bare << 1 << 1 << 0 << 44 << 128 << 26.12f << 3 << false << true << false;
    ToneMp3 vbr = cbr;
    vbr.vbr = true;
    // A kbps of -1 marks the VBR rows, which are checked against the file's average bitrate
    // instead.
    QTest::newRow("VBR with Info frame")
        << vbr << 1 << 1 << 0 << 44 << -1 << 26.12f << 3 << false << true << false;
    vbr.infoFrame = false;
    QTest::newRow("VBR without Info frame")
        << vbr << 1 << 1 << 0 << 44 << -1 << 26.12f << 3 << false << true << false;
    ToneMp3 mono = cbr;
    mono.channels = 1;
    mono.sampleRate = 22050;
    mono.bitrateKbps = 64;
    QTest::newRow("MPEG 2 mono") << mono << 2 << 3 << 1 << 22 << 64 << 26.12f << 3 << false << true
                                 << false;
    ToneMp3 low = cbr;
    low.sampleRate = 11025;
    low.bitrateKbps = 32;
    QTest::newRow("MPEG 2.5") << low << 25 << 1 << 0 << 11 << 32 << 52.24f << 3 << false << true
                              << false;
    ToneMp3 flags = cbr;
    flags.copyright = true;
    flags.original = false;
    flags.crc = true;
    QTest::newRow("copyright, copy, CRC")
        << flags << 1 << 1 << 0 << 44 << 128 << 26.12f << 3 << true << false << true;
}

void Mp3PlayTest::streamProperties() {
    QFETCH(ToneMp3, tone);
    QFETCH(int, version);
    QFETCH(int, mode);
    QFETCH(int, channels);
    QFETCH(int, kiloHertz);
    QFETCH(int, kbps);
    QFETCH(float, frameMs);
    QFETCH(int, seconds);
    QFETCH(bool, copyrighted);
    QFETCH(bool, original);
    QFETCH(bool, crc);

    int frames = 0;
    const QString file = fixture(QStringLiteral("properties.mp3"), tone, &frames);
    Mp3Play engine;
    QCOMPARE(engine.OpenFile(file, QString()), short(0));
    QCOMPARE(engine.TotalFrames(), frames);
    QCOMPARE(engine.MpegVersion(), short(version));
    QCOMPARE(engine.Layer(), short(3));
    QCOMPARE(engine.MpegMode(), short(mode));
    QCOMPARE(engine.Channels(), short(channels));
    QCOMPARE(engine.SampleRate(), kiloHertz);
    QVERIFY2(qAbs(engine.FrameMs() - frameMs) < 0.01f,
             qPrintable(QString::number(engine.FrameMs())));
    QCOMPARE(engine.TotalLength(), seconds);
    QCOMPARE(engine.IsCopyrighted(), copyrighted);
    QCOMPARE(engine.IsOriginal(), original);
    QCOMPARE(engine.HasCrc(), crc);
    if (kbps >= 0) {
        QCOMPARE(engine.Bitrate(), kbps);
    } else {
        // Duration is derived from the audio frame count at 1152 samples per frame, which fits
        // these 44.1 kHz rows. The average is file bits per second in kbps: for example, 48000
        // bytes over 3 s gives 128. The file size includes the Info frame, so a 3 kbps tolerance
        // is allowed.
        const double duration = double(frames) * 1152 / tone.sampleRate;
        const double average = QFileInfo(file).size() * 8.0 / duration / 1000.0;
        QVERIFY2(qAbs(engine.Bitrate() - average) <= 3.0,
                 qPrintable(QStringLiteral("%1 against %2").arg(engine.Bitrate()).arg(average)));
    }
    // Opening a file alone must leave the engine stopped.
    QCOMPARE(engine.State(), PlayState::Stopped);
}

void Mp3PlayTest::fileCutShort() {
    // The encoder's Info frame still claims the whole length.
    Mp3Play engine;
    // truncated.mp3 is written by makeBadInputs during initTestCase.
    QCOMPARE(engine.OpenFile(path(QStringLiteral("truncated.mp3")), QString()), short(0));
    // The frame count must come from the frames actually present, which is between a third and a
    // half of the 3-second tone's count, and the length must be 1 s rather than 3.
    QVERIFY2(engine.TotalFrames() > m_toneFrames / 3 && engine.TotalFrames() < m_toneFrames / 2,
             qPrintable(QString::number(engine.TotalFrames())));
    QCOMPARE(engine.TotalLength(), 1);
    QCOMPARE(engine.Bitrate(), 128);
}

void Mp3PlayTest::nothingOpen() {
    Mp3Play engine;
    QSignalSpy frames(&engine, &Mp3Play::FramePlayed);
    QSignalSpy ended(&engine, &Mp3Play::PlayEnded);
    QSignalSpy errors(&engine, &Mp3Play::Error);
    auto expectNoFile = [&engine] {
        QCOMPARE(engine.MpegVersion(), short(-1));
        QCOMPARE(engine.SampleRate(), -1);
        QCOMPARE(engine.Bitrate(), -1);
        QCOMPARE(engine.Layer(), short(-1));
        QCOMPARE(engine.TotalLength(), 0);
        QCOMPARE(engine.TotalFrames(), 0);
        QCOMPARE(engine.State(), PlayState::Stopped);
        QCOMPARE(engine.HasTag(), false);
        QCOMPARE(engine.TagTitle(), QString());
        QCOMPARE(engine.TagYear(), short(0));
    };
    expectNoFile();
    // With no file, Play must return nonzero, and Pause, Seek and Stop must leave the no-file
    // values unchanged.
    QVERIFY(engine.Play() != 0);
    engine.Pause();
    engine.Seek(100);
    engine.Stop();
    expectNoFile();

    QCOMPARE(engine.OpenFile(m_tone, QString()), short(0));
    QCOMPARE(engine.MpegVersion(), short(1));
    // A failed open also drops the tone that was open before, so every query falls back to its
    // no-file value.
    QVERIFY(engine.OpenFile(path(QStringLiteral("missing.mp3")), QString()) != 0);
    expectNoFile();
    QVERIFY(engine.Play() != 0);
    // The 100 ms wait gives any queued signal time to arrive; none of the three spies may have
    // fired.
    QTest::qWait(100);
    QCOMPARE(frames.count(), 0);
    QCOMPARE(ended.count(), 0);
    QCOMPARE(errors.count(), 0);
}

void Mp3PlayTest::tags_data() {
    QTest::addColumn<QList<TagWriter>>("writers");
    QTest::addColumn<bool>("hasTag");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("artist");
    QTest::addColumn<QString>("album");
    QTest::addColumn<QString>("comment");
    QTest::addColumn<int>("year");
    QTest::addColumn<int>("genre");

    // Builds one tag of the given version and text encoding. genreText is written as given, so
    // rows can try each genre spelling.
    auto tag = [](TagWriter::Version version, TagWriter::Encoding encoding, const QString &title,
                  const QString &artist, const QString &album, const QString &comment, int year,
                  const QString &genre) {
        TagWriter writer;
        writer.version = version;
        writer.encoding = encoding;
        writer.title = title;
        writer.artist = artist;
        writer.album = album;
        writer.comment = comment;
        writer.year = year;
        writer.genreText = genre;
        return writer;
    };
    using V = TagWriter::Version;
    using E = TagWriter::Encoding;

    TagWriter v1 = tag(V::V1, E::Latin1, QStringLiteral("Café"), QStringLiteral("Ærø"),
                       QStringLiteral("Album"), QStringLiteral("Note"), 1999, QString());
    // This ID3v1 row sets the genre by genreNumber; its genreText is empty.
    v1.genreNumber = 17;
    QTest::newRow("ID3v1") << QList<TagWriter>{v1} << true << "Café"
                           << "Ærø"
                           << "Album"
                           << "Note" << 1999 << 17;

    const QString cyrillic = QStringLiteral("Привет мир");
    const QString japanese = QStringLiteral("日本の歌手");
    const QString greek = QStringLiteral("Ελληνικά");
    // Genre text "(17)", "17", "Rock" and "pop" must all resolve to numbers, with names matched
    // regardless of case.
    QTest::newRow("v2.3 Latin-1, genre (17)")
        << QList<TagWriter>{tag(V::V23, E::Latin1, QStringLiteral("Début"), QStringLiteral("Björk"),
                                QStringLiteral("Homogénic"), QStringLiteral("Grüße"), 1997,
                                QStringLiteral("(17)"))}
        << true << "Début"
        << "Björk"
        << "Homogénic"
        << "Grüße" << 1997 << 17;
    QTest::newRow("v2.3 UTF-16, genre by name")
        << QList<TagWriter>{tag(V::V23, E::Utf16, cyrillic, japanese, greek, cyrillic, 2001,
                                QStringLiteral("Rock"))}
        << true << cyrillic << japanese << greek << cyrillic << 2001 << 17;
    QTest::newRow("v2.4 Latin-1, genre 17")
        << QList<TagWriter>{tag(V::V24, E::Latin1, QStringLiteral("Señor"),
                                QStringLiteral("Müller"), QStringLiteral("Ça va"),
                                QStringLiteral("Ünïcödé"), 1985, QStringLiteral("17"))}
        << true << "Señor"
        << "Müller"
        << "Ça va"
        << "Ünïcödé" << 1985 << 17;
    QTest::newRow("v2.4 UTF-16, genre (13)")
        << QList<TagWriter>{tag(V::V24, E::Utf16, greek, cyrillic, japanese, greek, 2010,
                                QStringLiteral("(13)"))}
        << true << greek << cyrillic << japanese << greek << 2010 << 13;
    const QString emoji = QStringLiteral("Song \U0001F3B5 名前");
    QTest::newRow("v2.4 UTF-8, genre name in other case")
        << QList<TagWriter>{tag(V::V24, E::Utf8, emoji, japanese, cyrillic, emoji, 2024,
                                QStringLiteral("pop"))}
        << true << emoji << japanese << cyrillic << emoji << 2024 << 13;

    TagWriter old = tag(V::V1, E::Latin1, QStringLiteral("Old"), QStringLiteral("First Artist"),
                        QStringLiteral("First Album"), QString(), 1980, QString());
    old.genreNumber = 8;
    // The v1 tag is written first and the v2.4 tag second. Fields set in v2.4 win, empty ones come
    // from v1, a year of 0 falls back to 1980, and the comment stays empty because neither tag has
    // one.
    QTest::newRow("v2.4 before v1, v1 fills the gaps")
        << QList<TagWriter>{old, tag(V::V24, E::Utf8, QStringLiteral("New"), QString(), QString(),
                                     QString(), 0, QString())}
        << true << "New"
        << "First Artist"
        << "First Album" << QString() << 1980 << 8;
    // A genre name the engine does not know, or no tag at all, reports genre 255.
    QTest::newRow("genre not in the list")
        << QList<TagWriter>{tag(V::V24, E::Latin1, QStringLiteral("T"), QString(), QString(),
                                QString(), 0, QStringLiteral("Chiptune"))}
        << true << "T" << QString() << QString() << QString() << 0 << 255;
    QTest::newRow("no tag") << QList<TagWriter>{} << false << QString() << QString() << QString()
                            << QString() << 0 << 255;
}

void Mp3PlayTest::tags() {
    QFETCH(QList<TagWriter>, writers);
    QFETCH(bool, hasTag);
    QFETCH(QString, title);
    QFETCH(QString, artist);
    QFETCH(QString, album);
    QFETCH(QString, comment);
    QFETCH(int, year);
    QFETCH(int, genre);

    ToneMp3 tone;
    tone.seconds = 0.5;
    int frames = 0;
    const QString file = fixture(QStringLiteral("tagged.mp3"), tone, &frames);
    // The writers run in list order on the same file.
    for (const TagWriter &writer : writers)
        QVERIFY(writer.writeTo(file));

    Mp3Play engine;
    QCOMPARE(engine.OpenFile(file, QString()), short(0));
    QCOMPARE(engine.HasTag(), hasTag);
    QCOMPARE(engine.TagTitle(), title);
    QCOMPARE(engine.TagArtist(), artist);
    QCOMPARE(engine.TagAlbum(), album);
    QCOMPARE(engine.TagComment(), comment);
    QCOMPARE(engine.TagYear(), short(year));
    QCOMPARE(engine.TagGenre(), short(genre));
    // Adding tags must not change the frame count or the 128 kbps bitrate.
    QCOMPARE(engine.TotalFrames(), frames);
    QCOMPARE(engine.Bitrate(), 128);
}

void Mp3PlayTest::genreNames() {
    Mp3Play engine;
    // Known numbers must map to their names.
    for (auto [number, name] : {std::pair{0, "Blues"}, {17, "Rock"}, {13, "Pop"}, {8, "Jazz"}}) {
        short genre = short(number);
        QCOMPARE(engine.GenreName(genre), QString::fromLatin1(name));
    }
    // Out-of-range numbers, including -1 and 255, must map to an empty string.
    for (short unknown : {short(-1), short(192), short(255), short(1000)})
        QCOMPARE(engine.GenreName(unknown), QString());
}

JORVANE_TEST_MAIN(Mp3PlayTest)
