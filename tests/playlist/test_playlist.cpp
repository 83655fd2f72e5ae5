/*
 * Checks Playlist ordering, editing, undo and current-row tracking, then stepping through tracks
 * with marks, repeat-all and shuffle, then PlaylistFile reading and writing and PlaylistStore
 * saving and restoring. Each test builds its own Playlist from entriesOf and compares shown(),
 * which renders the whole list and its current row as one string. Data-driven tests pair a *_data
 * function that adds rows with a body that reads them with QFETCH. The store tests share the
 * single file at PlaylistStore::path(), so each one leaves that exact path empty when it passes.
 * main runs this suite and then two more, adding up their results.
 */
#include "playlist/Playlist.h"
#include "playlist/PlaylistFile.h"
#include "playlist/PlaylistStore.h"
#include "tests/support/TestEnvironment.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <sys/stat.h>

namespace {
// One entry per name, with path "/music/<name>.mp3" and the name as title. No file exists at those
// paths, and the id is left as PlaylistEntry sets it.
QList<PlaylistEntry> entriesOf(const QStringList &names) {
    QList<PlaylistEntry> entries;
    for (const QString &name : names) {
        PlaylistEntry entry;
        entry.path = QStringLiteral("/music/") + name + QStringLiteral(".mp3");
        entry.title = name;
        entries.append(entry);
    }
    return entries;
}

// The titles in list order, the current one in brackets.
QString shown(const Playlist &list) {
    // For example, titles a, b, c with current row 1 give "a [b] c". An empty list gives an empty
    // string, and current row -1 gives no brackets at all.
    QStringList titles;
    for (int row = 0; row < list.size(); ++row) {
        const QString title = list.at(row).title;
        titles << (row == list.currentRow() ? QLatin1Char('[') + title + QLatin1Char(']') : title);
    }
    return titles.join(QLatin1Char(' '));
}

// QVERIFY here returns only from this helper, so the calling test goes on after a failed open,
// though the failure is still recorded.
void writeFile(const QString &path, const QByteArray &bytes) {
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}
} // namespace

// The list's order, current track, undo, modes and moving on; and playlist files of the
// shapes people have.
class TestPlaylist : public QObject {
    Q_OBJECT

private slots:
    // ----- order and editing -----

    void replaceInsertRemoveAndUndo() {
        Playlist list;
        // replace makes row 0 current, hence "[a]".
        list.replace(entriesOf({"a", "b", "c", "d"}));
        QCOMPARE(shown(list), QStringLiteral("[a] b c d"));
        list.setCurrentRow(2);
        // Inserting two rows before the current one shifts c from row 2 to row 4.
        list.insert(1, entriesOf({"x", "y"}));
        QCOMPARE(shown(list), QStringLiteral("a x y b [c] d"));

        // Removing the current track makes the next one left current.
        list.remove({4, 1});
        // Rows are given out of order. Taking out x (row 1) and c (row 4) leaves a y b d, and d
        // moves to row 3 as the current row.
        QCOMPARE(shown(list), QStringLiteral("a y b [d]"));
        list.clear();
        QCOMPARE(shown(list), QString());
        // Each undo restores an earlier list together with its current row, newest first. After
        // undoing the clear and the remove, a third call returns false, so the insert is not
        // undone here.
        QVERIFY(list.undo());
        QCOMPARE(shown(list), QStringLiteral("a y b [d]"));
        QVERIFY(list.undo());
        QCOMPARE(shown(list), QStringLiteral("a x y b [c] d"));
        QVERIFY(!list.undo());

        // Ids stay with their entries through it all, and are never shared.
        QSet<quint64> ids;
        for (const PlaylistEntry &entry : list.entries())
            ids.insert(entry.id);
        // The set is as large as the list only if no two entries share an id.
        QCOMPARE(ids.size(), list.size());
        QVERIFY(!ids.contains(0));
    }

    void reorder_data() {
        // operation is "move R,R to T", "up R,R", "down R" or "reverse". Every row starts from "a
        // b [c] d e". selected is the list of rows the call returns, and it goes unchecked when
        // empty.
        QTest::addColumn<QString>("operation");
        QTest::addColumn<QString>("after");
        QTest::addColumn<QList<int>>("selected");
        // c and e move to the front in list order, end up in rows 0 and 1, and the current row
        // follows c.
        QTest::newRow("move two to the front") << "move 2,4 to 0"
                                               << "[c] e a b d" << QList<int>{0, 1};
        QTest::newRow("move one to the end") << "move 0 to 4"
                                             << "b [c] d e a" << QList<int>{4};
        // c and d each move up one row, and b drops below them to row 3.
        QTest::newRow("up") << "up 2,3"
                            << "a [c] d b e" << QList<int>{1, 2};
        // Because row 0 cannot move up, nothing moves, c included, and the same rows come back.
        QTest::newRow("up stops at the top") << "up 0,2"
                                             << "a b [c] d e" << QList<int>{0, 2};
        QTest::newRow("down") << "down 1,2"
                              << "a d b [c] e" << QList<int>{2, 3};
        // Row 4 is already last, so it stays, and the result is {4}.
        QTest::newRow("down stops at the bottom") << "down 4"
                                                  << "a b [c] d e" << QList<int>{4};
        // c sits in the middle, so it keeps row 2 and stays current.
        QTest::newRow("reverse") << "reverse"
                                 << "e d [c] b a" << QList<int>{};
    }
    void reorder() {
        QFETCH(QString, operation);
        QFETCH(QString, after);
        QFETCH(QList<int>, selected);
        Playlist list;
        list.replace(entriesOf({"a", "b", "c", "d", "e"}));
        list.setCurrentRow(2);
        // words[1] holds the rows and words[3] the move target; words[2] is "to". For "reverse"
        // there is only one word, so rows stays empty.
        const QStringList words = operation.split(QLatin1Char(' '));
        QList<int> rows;
        if (words.size() > 1) {
            for (const QString &row : words[1].split(QLatin1Char(',')))
                rows << row.toInt();
        }
        QList<int> result;
        if (words[0] == QLatin1String("move"))
            result = list.move(rows, words[3].toInt());
        else if (words[0] == QLatin1String("up"))
            result = list.moveUp(rows);
        else if (words[0] == QLatin1String("down"))
            result = list.moveDown(rows);
        else
            list.reverse();
        QCOMPARE(shown(list), after);
        // reverse gives no rows back, so its result is left unchecked.
        if (!selected.isEmpty())
            QCOMPARE(result, selected);
    }

    void sortKeys_data() {
        QTest::addColumn<int>("key");
        QTest::addColumn<QString>("order");
        // Titles compare without case, so "Gamma" comes after "beta".
        QTest::newRow("title") << int(Playlist::SortKey::Title) << "alpha beta Gamma";
        // Artists are A, B, B. alpha and beta tie and keep their input order, so the sort is
        // stable.
        QTest::newRow("artist, equal ones keep their order")
            << int(Playlist::SortKey::Artist) << "Gamma alpha beta";
        // The albums are 2, 3, 1 for Gamma, alpha, beta, which puts beta (1) first, then Gamma
        // (2), then alpha (3).
        QTest::newRow("album") << int(Playlist::SortKey::Album) << "beta Gamma alpha";
        QTest::newRow("track number") << int(Playlist::SortKey::TrackNumber) << "alpha beta Gamma";
        // Paths end in 9, 10 and 2. A natural order gives 2 (beta), 9 (Gamma), 10 (alpha), whereas
        // plain text order would put "10" before "2".
        QTest::newRow("path, numbers in their natural order")
            << int(Playlist::SortKey::Path) << "beta Gamma alpha";
    }
    void sortKeys() {
        QFETCH(int, key);
        QFETCH(QString, order);
        QList<PlaylistEntry> entries = entriesOf({"Gamma", "alpha", "beta"});
        // The arrays follow entry order: Gamma, alpha, beta.
        const char *artists[] = {"A", "B", "B"};
        const char *albums[] = {"2", "3", "1"};
        const int numbers[] = {3, 1, 2};
        const char *paths[] = {"/m/track 9.mp3", "/m/track 10.mp3", "/m/track 2.mp3"};
        for (int i = 0; i < 3; ++i) {
            entries[i].artist = QString::fromLatin1(artists[i]);
            entries[i].album = QString::fromLatin1(albums[i]);
            entries[i].trackNumber = numbers[i];
            entries[i].path = QString::fromLatin1(paths[i]);
        }
        Playlist list;
        list.replace(entries);
        // No current row, so shown() adds no brackets wherever the sort moves things.
        list.setCurrentRow(-1);
        list.sort(Playlist::SortKey(key));
        QCOMPARE(shown(list), order);
    }

    // ----- playing on -----

    void nextAndPreviousSkipMarkedTracks_data() {
        QTest::addColumn<bool>("repeatAll");
        QTest::addColumn<QString>("forward");
        QTest::addColumn<QString>("backward");
        // b is Missing and d is Unplayable, so both are passed over in either direction. Without
        // repeat-all, the step after the last playable track returns false.
        QTest::newRow("stops at the ends") << false << "a c e"
                                           << "e c a";
        QTest::newRow("repeat-all comes round") << true << "a c e a c"
                                                << "e c a e c";
    }
    void nextAndPreviousSkipMarkedTracks() {
        QFETCH(bool, repeatAll);
        QFETCH(QString, forward);
        QFETCH(QString, backward);
        Playlist list;
        list.replace(entriesOf({"a", "b", "c", "d", "e"}));
        list.setMark(list.at(1).id, PlaylistEntry::Mark::Missing);
        list.setMark(list.at(3).id, PlaylistEntry::Mark::Unplayable);
        list.setRepeatAll(repeatAll);
        // Forward starts at row 0 with advance and backward starts at row 4 with goBack, each
        // called through a member-function pointer.
        for (const auto &[expected, step] :
             {std::pair(forward, &Playlist::advance), std::pair(backward, &Playlist::goBack)}) {
            list.setCurrentRow(step == &Playlist::advance ? 0 : 4);
            QStringList played{list.at(list.currentRow()).title};
            // The cap of five stops the loop, which repeat-all would otherwise keep going for
            // ever.
            while (played.size() < 5 && (list.*step)())
                played << list.at(list.currentRow()).title;
            QCOMPARE(played.join(QLatin1Char(' ')), expected);
        }
    }

    void nothingPlayableMeansNoNext() {
        Playlist list;
        list.replace(entriesOf({"a", "b"}));
        list.setRepeatAll(true);
        for (const PlaylistEntry &entry : list.entries())
            list.setMark(entry.id, PlaylistEntry::Mark::Missing);
        // Even with repeat-all there is no next row when every track is marked. advance returns
        // false and leaves row 0 current, though that row is marked too.
        QCOMPARE(list.nextRow(), -1);
        QVERIFY(!list.advance());
        QCOMPARE(list.currentRow(), 0);
    }

    void oneTrackWithRepeatAllPlaysAgain() {
        Playlist list;
        list.replace(entriesOf({"a"}));
        // A single track has no next row unless repeat-all is on, in which case it is its own next
        // row, row 0.
        QCOMPARE(list.nextRow(), -1);
        list.setRepeatAll(true);
        QCOMPARE(list.nextRow(), 0);
    }

    // Every track once, in an order that is not the list's, before any comes again; with
    // repeat-all the next round follows.
    void shufflePlaysEachTrackOnceBeforeRepeating() {
        Playlist list;
        QStringList names;
        for (int i = 0; i < 40; ++i)
            names << QString::number(i);
        list.replace(entriesOf(names));
        // A fixed seed makes the shuffled order the same on every run.
        list.setShuffleSeed(7);
        list.setShuffle(true);
        QStringList round{list.at(list.currentRow()).title};
        // The round begins with the track that is current once shuffle is on, and advance runs
        // until it returns false.
        while (list.advance())
            round << list.at(list.currentRow()).title;
        QCOMPARE(round.size(), 40);
        QCOMPARE(QSet<QString>(round.begin(), round.end()).size(), 40);
        // Forty distinct titles that still match the list order would mean the shuffle did
        // nothing.
        QVERIFY(round != names);

        // Turning repeat-all on after the round has ended lets advance start a new round of 40
        // distinct tracks.
        list.setRepeatAll(true);
        QVERIFY(list.advance());
        QStringList second{list.at(list.currentRow()).title};
        for (int i = 1; i < 40; ++i) {
            QVERIFY(list.advance());
            second << list.at(list.currentRow()).title;
        }
        QCOMPARE(QSet<QString>(second.begin(), second.end()).size(), 40);

        // Back goes the way it came.
        const QString now = list.at(list.currentRow()).title;
        // Going back and then forward lands on the same track, so the shuffled path is remembered
        // and not drawn again.
        QVERIFY(list.goBack());
        QVERIFY(list.advance());
        QCOMPARE(list.at(list.currentRow()).title, now);
    }

    void shuffleTakesInTracksAddedOnTheWay() {
        Playlist list;
        list.replace(entriesOf({"a", "b", "c"}));
        list.setShuffleSeed(3);
        list.setShuffle(true);
        QVERIFY(list.advance());
        // Tracks appended in the middle of a shuffled round must still come up in that round.
        list.insert(list.size(), entriesOf({"x", "y"}));
        QStringList played{list.at(list.currentRow()).title};
        while (list.advance())
            played << list.at(list.currentRow()).title;
        QVERIFY(played.contains(QStringLiteral("x")) && played.contains(QStringLiteral("y")));
        // A set the same size as the list means no track played twice.
        QCOMPARE(QSet<QString>(played.begin(), played.end()).size(), played.size());
    }

    // ----- playlist files -----

    void readShapes_data() {
        // Each expected entry is "path|mark|title|length", with the mark as an int, an empty title
        // when none is given, and length -1 when unknown.
        QTest::addColumn<QString>("listName");
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<QStringList>("expected");
        // $D is the list's folder; each expected entry is "path|mark|title|length".
        QTest::newRow("relative and absolute, EXTINF")
            << "list.m3u8"
            << QByteArray("#EXTM3U\n#EXTINF:61,Artist - One\nsub/one.mp3\n$D/two.mp3\n")
            << QStringList{"$D/sub/one.mp3|0|Artist - One|61", "$D/two.mp3|0||-1"};
        // Backslashes become slashes and CRLF line ends are accepted. none.mp3 has no file behind
        // it and reads with mark 1.
        QTest::newRow("backslashes and CRLF")
            << "list.m3u" << QByteArray("sub\\one.mp3\r\nsub\\none.mp3\r\n")
            << QStringList{"$D/sub/one.mp3|0||-1", "$D/sub/none.mp3|1||-1"};
        // A path with a drive letter is kept as written, not joined to the folder, and with no
        // such file it gets mark 1.
        QTest::newRow("drive letter") << "list.m3u" << QByteArray("C:\\Music\\one.mp3\n")
                                      << QStringList{"C:\\Music\\one.mp3|1||-1"};
        // The "localhost" host is dropped and percent escapes are decoded, giving "café
        // three.mp3".
        QTest::newRow("file URLs, localhost and escapes")
            << "list.m3u"
            << QByteArray("file://$D/two.mp3\nfile://localhost$D/caf%C3%A9%20three.mp3\n")
            << QStringList{"$D/two.mp3|0||-1", "$D/caf\u00E9 three.mp3|0||-1"};
        // A non-file address is kept as text with mark 3.
        QTest::newRow("other addresses are refused")
            << "list.m3u" << QByteArray("http://example.invalid/stream.mp3\n")
            << QStringList{"http://example.invalid/stream.mp3|3||-1"};
        QTest::newRow("UTF-8 with a byte-order mark")
            << "list.m3u"
            << QByteArray("\xEF\xBB\xBF"
                          "caf\xC3\xA9 three.mp3\n")
            << QStringList{"$D/caf\u00E9 three.mp3|0||-1"};
        // In a .m3u with no byte-order mark, a lone byte that is not valid UTF-8 is read as
        // Latin-1.
        QTest::newRow("Latin-1 .m3u") << "list.m3u" << QByteArray("caf\xE9 three.mp3\n")
                                      << QStringList{"$D/caf\u00E9 three.mp3|0||-1"};
        // Entries follow their File numbers, not the order of the lines, and Title2 and Length2
        // attach to File2 only.
        QTest::newRow("PLS version 2")
            << "list.pls"
            << QByteArray("[playlist]\nFile2=two.mp3\nTitle2=Second\nLength2=12\n"
                          "File1=sub/one.mp3\nNumberOfEntries=2\nVersion=2\n")
            << QStringList{"$D/sub/one.mp3|0||-1", "$D/two.mp3|0|Second|12"};
        // A folder, a named pipe and the list file itself each get mark 3, the same as the refused
        // address.
        QTest::newRow("a folder, a pipe, the list itself")
            << "list.m3u" << QByteArray("sub\npipe\nlist.m3u\n")
            << QStringList{"$D/sub|3||-1", "$D/pipe|3||-1", "$D/list.m3u|3||-1"};
    }
    void readShapes() {
        QFETCH(QString, listName);
        QFETCH(QByteArray, content);
        QFETCH(QStringList, expected);
        QTemporaryDir dir;
        QVERIFY(QDir(dir.path()).mkpath(QStringLiteral("sub")));
        // The fixture has sub/one.mp3, two.mp3 and "café three.mp3", each holding the bytes "ID3".
        // none.mp3 is deliberately absent.
        for (const char *name : {"sub/one.mp3", "two.mp3", "caf\xC3\xA9 three.mp3"})
            writeFile(dir.filePath(QString::fromUtf8(name)), "ID3");
        // mkfifo creates a real pipe at "pipe" for the non-regular-file row.
        QCOMPARE(mkfifo(QFile::encodeName(dir.filePath(QStringLiteral("pipe"))).constData(), 0600),
                 0);
        const QString listPath = dir.filePath(listName);
        // $D is swapped for the folder in local 8-bit encoding in the file, and as a QString in
        // the expected rows.
        writeFile(listPath, content.replace("$D", QFile::encodeName(dir.path())));

        const PlaylistFile::ReadResult result = PlaylistFile::read(listPath);
        // A readable list must report no error, even when some of its entries are marked.
        QVERIFY2(result.error.isEmpty(), qPrintable(result.error));
        QStringList got;
        for (const PlaylistEntry &entry : result.entries)
            got << QStringLiteral("%1|%2|%3|%4")
                       .arg(entry.path)
                       .arg(int(entry.mark))
                       .arg(entry.title)
                       .arg(entry.lengthSeconds);
        expected.replaceInStrings(QStringLiteral("$D"), dir.path());
        QCOMPARE(got, expected);
    }

    // What is written reads back the same: relative under the list's folder, absolute
    // elsewhere, and a name with a line break in it as one entry.
    void writeAndReadBack() {
        QTemporaryDir dir;
        // A second folder holds one entry outside the list's folder, so that entry must be written
        // with an absolute path.
        QTemporaryDir elsewhere;
        QVERIFY(QDir(dir.path()).mkpath(QStringLiteral("sub")));
        const QStringList paths{dir.filePath(QStringLiteral("sub/\u00E9t\u00E9 one.mp3")),
                                elsewhere.filePath(QStringLiteral("two.mp3")),
                                dir.filePath(QStringLiteral("line\nbreak.mp3"))};
        QList<PlaylistEntry> entries;
        for (const QString &path : paths) {
            writeFile(path, "ID3");
            PlaylistEntry entry;
            entry.path = path;
            entry.artist = QStringLiteral("Someone");
            entry.title = QStringLiteral("Song");
            entry.lengthSeconds = 200;
            entries << entry;
        }
        const QString listPath = dir.filePath(QStringLiteral("list.m3u8"));
        QString error;
        QVERIFY2(PlaylistFile::write(listPath, entries, &error), qPrintable(error));

        QFile written(listPath);
        QVERIFY(written.open(QIODevice::ReadOnly));
        const QString text = QString::fromUtf8(written.readAll());
        // The file opens with the #EXTM3U header, then "#EXTINF:<seconds>,<artist> – <title>",
        // then the path relative to the list's folder.
        QVERIFY(text.startsWith(QStringLiteral("#EXTM3U\n#EXTINF:200,Someone \u2013 Song\n"
                                               "sub/\u00E9t\u00E9 one.mp3\n")));
        QVERIFY(text.contains(elsewhere.filePath(QStringLiteral("two.mp3"))));

        // Reading back gives the same three paths, the name with a line break included, and all
        // three are playable because their files exist.
        const PlaylistFile::ReadResult back = PlaylistFile::read(listPath);
        QCOMPARE(back.entries.size(), 3);
        for (int i = 0; i < 3; ++i) {
            QCOMPARE(back.entries[i].path, paths[i]);
            QVERIFY(back.entries[i].playable());
            QCOMPARE(back.entries[i].lengthSeconds, 200);
        }
    }

    // ----- kept across runs -----

    void savedListComesBackWithItsCurrentTrackAndPosition() {
        QTemporaryDir dir;
        QList<PlaylistEntry> entries;
        for (const char *name : {"one.mp3", "two.mp3", "three.mp3"}) {
            PlaylistEntry entry;
            entry.path = dir.filePath(QString::fromLatin1(name));
            // Real files are needed so the restored entries exist on disk.
            writeFile(entry.path, "ID3");
            entries << entry;
        }
        Playlist list;
        int position = 1234;
        // The callback reads position by reference, so the store sees whatever value it holds when
        // it saves.
        PlaylistStore store(&list, [&position] { return position; });
        list.replace(entries);
        list.setCurrentRow(1);
        // Edits are written together a while later, or at once at the end.
        QVERIFY(store.savePending());
        // A pending save is not on disk yet; saveNow is what writes it.
        QVERIFY(!QFile::exists(PlaylistStore::path()));
        store.saveNow();
        QVERIFY(!store.savePending());

        Playlist restored;
        PlaylistStore again(&restored, [] { return 0; });
        // restore returns the saved position, 1234, not the value from this store's callback, and
        // brings back the entries and current row 1.
        QCOMPARE(again.restore(), 1234);
        QCOMPARE(restored.size(), 3);
        QCOMPARE(restored.currentRow(), 1);
        QCOMPARE(restored.at(2).path, entries[2].path);
        // Restoring does not count as an edit, so nothing is left waiting to be saved.
        QVERIFY(!again.savePending());
        // Removing the shared file keeps later store tests from finding it. The QVERIFY fails if
        // the file was never written.
        QVERIFY(QFile::remove(PlaylistStore::path()));
    }

    void damagedSavedListIsSetAside() {
        // Creates the store's folder first, because writeFile does not create directories.
        QDir().mkpath(QFileInfo(PlaylistStore::path()).path());
        writeFile(PlaylistStore::path(), "\x00\x01 not a list");
        Playlist list;
        PlaylistStore store(&list, [] { return 0; });
        // A file it cannot use gives position 0 and an empty list, and it is moved out of the way
        // rather than read.
        QCOMPARE(store.restore(), 0);
        QVERIFY(list.isEmpty());
        QVERIFY(!QFile::exists(PlaylistStore::path()));
        const QStringList aside = QFileInfo(PlaylistStore::path())
                                      .dir()
                                      .entryList({QStringLiteral("playlist.m3u8.damaged-*")});
        // Exactly one playlist.m3u8.damaged-* file must be in the folder, which assumes the folder
        // held none before this test.
        QCOMPARE(aside.size(), 1);
    }

    void unreadableListSaysWhy() {
        QTemporaryDir dir;
        // A missing file and a path that is a folder must both give a non-empty error.
        QVERIFY(!PlaylistFile::read(dir.filePath(QStringLiteral("none.m3u"))).error.isEmpty());
        QVERIFY(!PlaylistFile::read(dir.path()).error.isEmpty());
    }
};

int runLoadingTests(int argc, char **argv);
int runWindowTests(int argc, char **argv);

int main(int argc, char **argv) {
    // The environment is created before QApplication and lives until main returns.
    TestEnvironment environment;
    QApplication app(argc, argv);
    TestPlaylist list;
    // qExec returns the number of failed tests. The other suites' results are added to it, so any
    // failure gives a non-zero exit code.
    int failed = QTest::qExec(&list, argc, argv);
    failed += runLoadingTests(argc, argv);
    failed += runWindowTests(argc, argv);
    return failed;
}
#include "test_playlist.moc"
