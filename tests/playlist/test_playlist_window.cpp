/*
 * Before every test, builds a Playlist, a PlaylistBuilder on it and a PlaylistWindow over both,
 * fills the list with four titled entries and shows the window. Tests act through the track table,
 * found by object name, through the window's methods, and through Questions callbacks that answer
 * the file prompts. They read the outcome from the list's titles, the table's model, the totals
 * label and the window's signals. Folder scans and list files finish in the background, so those
 * checks wait with QTRY.
 */
#include "playlist/PlaylistBuilder.h"
#include "playlist/PlaylistWindow.h"
#include "settings/SettingsPaths.h"

#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>

// The Playlist Editor on a real list: what its keys, buttons and find box do to the list,
// what it asks to play, its totals, and where it comes back.
class TestPlaylistWindow : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;
    std::unique_ptr<Playlist> m_list;
    std::unique_ptr<PlaylistBuilder> m_builder;
    std::unique_ptr<PlaylistWindow> m_window;

    // Each name gives an entry whose path is name.mp3 in the temporary directory, though no such
    // file is made; with the default 61 seconds, the four starting entries total 244 s, shown as
    // 4:04.
    QList<PlaylistEntry> entries(const QStringList &names, int seconds = 61) {
        QList<PlaylistEntry> made;
        for (const QString &name : names) {
            PlaylistEntry entry;
            entry.path = m_dir.filePath(name + QStringLiteral(".mp3"));
            entry.title = name;
            entry.lengthSeconds = seconds;
            made << entry;
        }
        return made;
    }

    // Titles are joined by single spaces, so one string comparison checks both content and order.
    QString titles() const {
        QStringList names;
        for (const PlaylistEntry &entry : m_list->entries())
            names << entry.title;
        return names.join(QLatin1Char(' '));
    }

    QTableView *table() {
        return m_window->window()->findChild<QTableView *>(QStringLiteral("tracks"));
    }

    void key(int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        QTest::keyClick(table(), Qt::Key(key), modifiers);
    }

private slots:
    void init() {
        m_list = std::make_unique<Playlist>();
        m_builder = std::make_unique<PlaylistBuilder>(m_list.get());
        m_window = std::make_unique<PlaylistWindow>(m_list.get(), m_builder.get());
        m_list->replace(entries({"alpha", "beta", "gamma", "delta"}));
        m_window->Show();
        QVERIFY(QTest::qWaitForWindowExposed(m_window->window()));
    }

    // Objects are destroyed in reverse order of creation: the window was handed the list and the
    // builder, and the builder was handed the list.
    void cleanup() {
        m_window.reset();
        m_builder.reset();
        m_list.reset();
    }

    void keysEditTheList() {
        // Alt+Up on beta and gamma moves both up one row, and the selection goes with them to rows
        // 0 and 1. Two Alt+Down steps then carry them to rows 2 and 3, giving alpha delta beta
        // gamma.
        m_window->selectRows({1, 2});
        key(Qt::Key_Up, Qt::AltModifier);
        QCOMPARE(titles(), QStringLiteral("beta gamma alpha delta"));
        QCOMPARE(m_window->selectedRows(), QList<int>({0, 1}));
        key(Qt::Key_Down, Qt::AltModifier);
        key(Qt::Key_Down, Qt::AltModifier);
        QCOMPARE(titles(), QStringLiteral("alpha delta beta gamma"));

        // Delete removes the selected beta and gamma, and Ctrl+Z puts them back in the same
        // places.
        key(Qt::Key_Delete);
        QCOMPARE(titles(), QStringLiteral("alpha delta"));
        key(Qt::Key_Z, Qt::ControlModifier);
        QCOMPARE(titles(), QStringLiteral("alpha delta beta gamma"));
    }

    // Enter and a double-click ask for the track under them, through the filter too.
    void playingARow() {
        QSignalSpy play(m_window.get(), &PlaylistWindow::playRequested);
        // GAM matches gamma despite the case, leaving one visible row. Return on that row reports
        // 2, its row in the whole list, not 0 in the filtered view.
        m_window->setFilter(QStringLiteral("GAM"));
        QCOMPARE(table()->model()->rowCount(), 1);
        table()->setCurrentIndex(table()->model()->index(0, 1));
        key(Qt::Key_Return);
        QCOMPARE(play.count(), 1);
        QCOMPARE(play.last().at(0).toInt(), 2);

        // Rows do not move while the list is filtered.
        m_window->selectRows({2});
        key(Qt::Key_Up, Qt::AltModifier);
        QCOMPARE(titles(), QStringLiteral("alpha beta gamma delta"));

        m_window->setFilter(QString());
        // With the filter cleared, view row 3 is list row 3, delta.
        const QRect cell = table()->visualRect(table()->model()->index(3, 1));
        // A double-click is a click and then the second press.
        QTest::mouseClick(table()->viewport(), Qt::LeftButton, {}, cell.center());
        QTest::mouseDClick(table()->viewport(), Qt::LeftButton, {}, cell.center());
        QCOMPARE(play.last().at(0).toInt(), 3);
    }

    // The mark leaves the track that played before: a view repaints the rows the model says
    // changed, and the window made its model while the first track was current.
    void theMarkMovesWithTheCurrentTrack() {
        QAbstractItemModel *model = table()->model();
        QSignalSpy changed(model, &QAbstractItemModel::dataChanged);
        // Row 0 was current from the start, so moving to row 2 must report both the row that loses
        // the mark and the one that gains it, in that order, with a bold font only on the new one.
        m_list->setCurrentRow(2);
        QList<int> rows;
        for (const QList<QVariant> &signal : changed)
            rows << signal.at(0).toModelIndex().row();
        QCOMPARE(rows, QList<int>({0, 2}));
        QVERIFY(!model->index(0, 1).data(Qt::FontRole).value<QFont>().bold());
        QVERIFY(model->index(2, 1).data(Qt::FontRole).value<QFont>().bold());
    }

    void totals() {
        QLabel *totals = m_window->window()->findChild<QLabel *>(QStringLiteral("totals"));
        // QTRY lets the label update after the list changes. Four entries of 61 s give 244 s, or
        // 4:04. Adding 3600 s gives 3844 s, or 1:04:04. A length of -1 adds nothing to the sum but
        // appends "and more". An empty list shows the count alone.
        QTRY_COMPARE(totals->text(), QStringLiteral("4 tracks, 4:04"));
        m_list->insert(4, entries({"long"}, 3600));
        QTRY_COMPARE(totals->text(), QStringLiteral("5 tracks, 1:04:04"));
        m_list->insert(5, entries({"unknown"}, -1));
        QTRY_COMPARE(totals->text(), QStringLiteral("6 tracks, 1:04:04 and more"));
        m_list->clear();
        QTRY_COMPARE(totals->text(), QStringLiteral("0 tracks"));
    }

    void addingFilesAndAFolder() {
        QDir(m_dir.path()).mkpath(QStringLiteral("album"));
        for (const char *name : {"album/2 b.mp3", "album/10 c.mp3", "loose.mp3"}) {
            QFile file(m_dir.filePath(QString::fromLatin1(name)));
            QVERIFY(file.open(QIODevice::WriteOnly));
        }
        PlaylistWindow::Questions questions;
        // Only loose.mp3 exists on disk; gone.mp3 is still added after it, marked Missing.
        questions.filesToAdd = [this](QWidget *) {
            return QStringList{m_dir.filePath(QStringLiteral("loose.mp3")),
                               m_dir.filePath(QStringLiteral("gone.mp3"))};
        };
        questions.folderToAdd = [this](QWidget *) {
            return m_dir.filePath(QStringLiteral("album"));
        };
        m_window->setQuestions(questions);
        m_list->clear();
        m_window->addFiles();
        QCOMPARE(m_list->size(), 2);
        QVERIFY(m_list->at(0).playable());
        QCOMPARE(m_list->at(1).mark, PlaylistEntry::Mark::Missing);
        // The folder is scanned in the background, and its files are appended after the two
        // entries already there; 2 b comes before 10 c because the numbers compare by value.
        m_window->addFolder();
        QTRY_VERIFY(!m_window->scanning());
        QCOMPARE(m_list->size(), 4);
        QCOMPARE(m_list->at(2).path, m_dir.filePath(QStringLiteral("album/2 b.mp3")));
        QCOMPARE(m_list->at(3).path, m_dir.filePath(QStringLiteral("album/10 c.mp3")));
    }

    // A list file opened replaces the list once it is read in the background; its entries
    // keep the list file's order, and undo brings the list before back. One that cannot be
    // read says why.
    void openingAListFile() {
        const QString listPath = m_dir.filePath(QStringLiteral("mix.m3u8"));
        QFile listFile(listPath);
        QVERIFY(listFile.open(QIODevice::WriteOnly));
        // Two entries whose titles and lengths come from their #EXTINF lines; the titles read zeta
        // eta once the background read has replaced the list.
        listFile.write("#EXTM3U\n#EXTINF:61,zeta\nz.mp3\n#EXTINF:62,eta\ne.mp3\n");
        listFile.close();
        QString answer = listPath;
        PlaylistWindow::Questions questions;
        questions.listToOpen = [&answer](QWidget *) {
            return answer;
        };
        m_window->setQuestions(questions);
        m_window->openList();
        QTRY_COMPARE(titles(), QStringLiteral("zeta eta"));
        QVERIFY(m_list->undo());
        QCOMPARE(titles(), QStringLiteral("alpha beta gamma delta"));

        QSignalSpy problems(m_window.get(), &PlaylistWindow::problem);
        // A list file that does not exist reports its problem at once, with no wait. The message
        // names the file, and the list stays as it was.
        answer = m_dir.filePath(QStringLiteral("none.m3u8"));
        m_window->openList();
        QCOMPARE(problems.count(), 1);
        QVERIFY(problems.last().at(0).toString().contains(QStringLiteral("none.m3u8")));
        QCOMPARE(titles(), QStringLiteral("alpha beta gamma delta"));
    }

    void comesBackWhereItWasLeft() {
        m_window->window()->setGeometry(120, 140, 500, 420);
        const QRect left = m_window->window()->geometry();
        // The first window is hidden and then unloaded before a second one is made over the same
        // list and builder; only the size is compared, not the position.
        m_window->Hide();
        m_window->Unload();
        PlaylistWindow again(m_list.get(), m_builder.get());
        again.Show();
        QCOMPARE(again.window()->geometry().size(), left.size());
    }
};

int runWindowTests(int argc, char **argv) {
    TestPlaylistWindow window;
    return QTest::qExec(&window, argc, argv);
}
#include "test_playlist_window.moc"
