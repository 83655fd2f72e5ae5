/*
 * Runs FolderScan and TrackInfoReader on real files in a temporary directory. A scan is started on
 * a folder, hands over paths in one or more found batches and ends with finished; the tests gather
 * the batches and compare them with a fixed order. The reader takes numbered requests, answers
 * them in read batches of Info records and reports busy until it is done. Each class also gets a
 * cancel check: after cancel, no batch or finished may arrive within a few of the class's own
 * intervals.
 */
#include "playlist/FolderScan.h"
#include "playlist/TrackInfoReader.h"
#include "tests/engine_play/TagWriter.h"
#include "tests/engine_play/ToneMp3.h"

#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

namespace {
void touch(const QString &path) {
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
}
} // namespace

// Filling a list in the background: the files of a folder, and their tags and lengths.
class TestPlaylistLoading : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;

    // A tree with names that sort differently as text and as numbers, an upper-case
    // suffix, a file of another kind, and a link that leads back up.
    QString makeTree() {
        QDir root(m_dir.path());
        root.mkpath(QStringLiteral("music/disc 10"));
        root.mkpath(QStringLiteral("music/disc 2"));
        for (const char *name : {"music/track 10.mp3", "music/track 2.mp3", "music/B.MP3",
                                 "music/cover.jpg", "music/disc 10/a.mp3", "music/disc 2/a.mp3"})
            touch(root.filePath(QString::fromLatin1(name)));
        // The link inside disc 2 points at music itself, so a scan that followed links would meet
        // the whole tree again; the expected order holds no path through it.
        QFile::link(root.filePath(QStringLiteral("music")),
                    root.filePath(QStringLiteral("music/disc 2/back up")));
        return root.filePath(QStringLiteral("music"));
    }

    // Every file a scan of the folder hands over, in the order it hands them.
    QStringList scanned(const QString &folder) {
        FolderScan scan;
        QStringList found;
        connect(&scan, &FolderScan::found, this,
                [&found](const QStringList &paths) { found << paths; });
        QSignalSpy finished(&scan, &FolderScan::finished);
        scan.start(folder);
        // On timeout the result becomes a one-line message, so the caller's QCOMPARE fails showing
        // the reason instead of a bare list.
        if (!finished.wait(5000))
            return {QStringLiteral("the scan did not finish")};
        return found;
    }

    QStringList expectedOrder(const QString &music) {
        // A subfolder's files take that folder's place among the files. Numbers in names compare
        // by value, so disc 2 precedes disc 10 and track 2 precedes track 10. The upper-case B.MP3
        // counts as a track, and cover.jpg is left out.
        QStringList names{"B.MP3", "disc 2/a.mp3", "disc 10/a.mp3", "track 2.mp3", "track 10.mp3"};
        for (QString &name : names)
            name = music + QLatin1Char('/') + name;
        return names;
    }

private slots:
    void folderOrderAndLoops() {
        const QString music = makeTree();
        QCOMPARE(scanned(music), expectedOrder(music));
    }

    void scanHandsOverInTheBackground() {
        const QString music = makeTree();
        FolderScan scan;
        QStringList found;
        connect(&scan, &FolderScan::found, this,
                [&found](const QStringList &paths) { found << paths; });
        QSignalSpy finished(&scan, &FolderScan::finished);
        scan.start(music);
        QVERIFY(finished.wait(5000));
        QCOMPARE(found, expectedOrder(music));

        // A cancelled scan says nothing more.
        found.clear();
        // The same scan object is started again and cancelled straight away; the three poll
        // intervals give any stray batch or second finished time to show up before the checks.
        scan.start(music);
        scan.cancel();
        QTest::qWait(3 * FolderScan::PollIntervalMs);
        QVERIFY(found.isEmpty());
        QCOMPARE(finished.count(), 1);
    }

    void tagsAndLengthsArriveInBatches() {
        const QString tagged = m_dir.filePath(QStringLiteral("tagged.mp3"));
        ToneMp3 tone;
        tone.seconds = 3.0;
        QVERIFY(tone.writeTo(tagged));
        TagWriter tag;
        tag.title = QStringLiteral("Evening");
        tag.artist = QStringLiteral("Harbour");
        tag.album = QStringLiteral("Lights");
        QVERIFY(tag.writeTo(tagged));
        const QString junk = m_dir.filePath(QStringLiteral("junk.mp3"));
        {
            QFile file(junk);
            QVERIFY(file.open(QIODevice::WriteOnly));
            // 4096 bytes of one letter behind an .mp3 suffix: the reader must still answer for
            // this file, marked unreadable.
            file.write(QByteArray(4096, 'x'));
        }

        TrackInfoReader reader;
        QList<TrackInfoReader::Info> infos;
        connect(&reader, &TrackInfoReader::read, this,
                [&infos](const QList<TrackInfoReader::Info> &batch) { infos << batch; });
        reader.request(1, tagged);
        reader.request(2, junk);
        // Answers may come in one batch or several and in any order, so the test waits for both
        // and then sorts them by request id.
        QTRY_COMPARE_WITH_TIMEOUT(infos.size(), 2, 5000);
        std::sort(infos.begin(), infos.end(),
                  [](const auto &a, const auto &b) { return a.id < b.id; });
        QCOMPARE(infos[0].title, QStringLiteral("Evening"));
        QCOMPARE(infos[0].artist, QStringLiteral("Harbour"));
        QCOMPARE(infos[0].album, QStringLiteral("Lights"));
        QCOMPARE(infos[0].lengthSeconds, 3);
        QVERIFY(!infos[0].unreadable);
        QVERIFY(infos[1].unreadable);
        QTRY_VERIFY(!reader.busy());

        // Cancelled requests never answer.
        infos.clear();
        // Fifty requests, ids 10 to 59, are queued and then cancelled together; busy must still
        // fall back to false, and nothing may arrive for three batch intervals afterwards.
        for (quint64 id = 10; id < 60; ++id)
            reader.request(id, tagged);
        reader.cancel();
        QTRY_VERIFY(!reader.busy());
        QTest::qWait(3 * TrackInfoReader::BatchIntervalMs);
        QVERIFY(infos.isEmpty());
    }
};

int runLoadingTests(int argc, char **argv) {
    TestPlaylistLoading loading;
    return QTest::qExec(&loading, argc, argv);
}
#include "test_playlist_loading.moc"
