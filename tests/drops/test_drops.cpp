/*
 * Sends synthetic drag-enter and drop events that carry lists of file URLs to the player, strip,
 * encoder and decoder windows, then checks whether each window accepted them and which file it
 * took. Each data row pairs a window with a URL list and the file it should choose, or an empty
 * string when the drop must be refused and the earlier file kept. initTestCase builds the folder
 * of sample files once, each test builds and starts a fresh program, and cleanup resets it.
 * Player-side windows are checked by their logged calls and the open delay; tool windows by their
 * input label.
 */
#include "app/Jorvane.h"
#include "player/PlayerWindow.h"
#include "strip/StripWindow.h"
#include "tests/support/ProgramFixture.h"
#include "tests/support/TestEnvironment.h"
#include "tools/DecoderWindow.h"
#include "tools/EncoderWindow.h"

#include <QDir>
#include <QDropEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMimeData>
#include <QTimer>
#include <QUrl>

// Files dropped from a file manager, delivered to the program's real windows.
class TestDrops : public QObject, ProgramFixture {
    Q_OBJECT

    QString m_folder;

    // Plain concatenation with a slash, so names are used exactly as written, including spaces and
    // letter case.
    QString file(const QString &name) const { return m_folder + QLatin1Char('/') + name; }

    // Any name other than player, strip or encoder falls through to the decoder window.
    QWidget *target(const QString &name) {
        if (name == QLatin1String("player"))
            return app->player()->window();
        if (name == QLatin1String("strip"))
            return app->strip()->window();
        if (name == QLatin1String("encoder"))
            return app->encoder()->window();
        return app->decoder()->window();
    }

    // What the window took as its file: the player's current file or the tool's input.
    QString taken(const QString &name) {
        // Player and strip both report through the shared session's current file.
        if (name == QLatin1String("player") || name == QLatin1String("strip"))
            return session()->currentFile();
        return tool(name)->inputPath;
    }

    // Any name other than encoder falls through to the decoder.
    JobWindow *tool(const QString &name) {
        if (name == QLatin1String("encoder"))
            return app->encoder();
        return app->decoder();
    }

    // Enters, then drops; returns whether the window accepted each.
    std::pair<bool, bool> drop(QWidget *window, QMimeData *data) {
        // Both events use the centre of the window and a copy action, like a file-manager drop.
        const QPoint at = window->rect().center();
        QDragEnterEvent enter(at, Qt::CopyAction, data, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(window, &enter);
        QDropEvent dropped(at, Qt::CopyAction, data, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(window, &dropped);
        // Enter and drop acceptance are reported separately, so a window that accepts the enter
        // but refuses the drop shows as {true, false}.
        return {enter.isAccepted(), dropped.isAccepted()};
    }

private slots:
    void initTestCase() {
        // Installs a terminator that only increments ends, so the test can count how often the
        // program asks to end.
        Jorvane::setTerminatorForTesting([this] { ++ends; });
        // The blank in this folder name, and in "first song.MP3", puts spaces into every dropped
        // path.
        m_folder = qEnvironmentVariable("XDG_RUNTIME_DIR") + "/dropped files";
        QDir().mkpath(m_folder);
        // A directory whose name ends in .mp3, used to check that a folder is refused despite its
        // suffix.
        QDir().mkpath(file("folder.mp3"));
        // Empty files: only their names and existence matter to the drops.
        for (const char *name : {"first song.MP3", "second.mp3", "take.wav", "notes.txt"})
            QFile(file(QLatin1String(name))).open(QIODevice::WriteOnly);
    }

    // Runs after every test function and data row, so each row starts from a newly built program.
    void cleanup() { app.reset(); }

    void drops_data() {
        QTest::addColumn<QString>("window");
        QTest::addColumn<QStringList>("urls");
        QTest::addColumn<QString>("expected");

        const auto url = [this](const char *name) {
            return QUrl::fromLocalFile(file(QLatin1String(name))).toString();
        };
        const QString web = QStringLiteral("https://example.com/song.mp3");
        // notes.txt comes first and must be skipped; the upper-case .MP3 is taken and the later
        // MP3 is ignored.
        QTest::newRow("player: first MP3 of several")
            << "player" << QStringList{url("notes.txt"), url("first song.MP3"), url("second.mp3")}
            << file("first song.MP3");
        QTest::newRow("player: WAV") << "player" << QStringList{url("take.wav")} << "";
        QTest::newRow("player: web address") << "player" << QStringList{web} << "";
        QTest::newRow("player: missing file") << "player" << QStringList{url("gone.mp3")} << "";
        QTest::newRow("player: folder") << "player" << QStringList{url("folder.mp3")} << "";
        QTest::newRow("strip: MP3")
            << "strip" << QStringList{url("second.mp3")} << file("second.mp3");
        // The MP3 is listed first, so the encoder has to look past it to the WAV.
        QTest::newRow("encoder: WAV")
            << "encoder" << QStringList{url("second.mp3"), url("take.wav")} << file("take.wav");
        QTest::newRow("encoder: MP3 only") << "encoder" << QStringList{url("second.mp3")} << "";
        QTest::newRow("decoder: MP3")
            << "decoder" << QStringList{url("second.mp3")} << file("second.mp3");
        QTest::newRow("decoder: WAV only") << "decoder" << QStringList{url("take.wav")} << "";
    }

    void drops() {
        QFETCH(QString, window);
        QFETCH(QStringList, urls);
        QFETCH(QString, expected);
        makeProgram(QString());
        app->start();
        QWidget *w = target(window);
        w->show();
        // Recorded so a refused drop can be shown to leave the earlier file in place.
        const QString before = taken(window);
        // Cleared after startup so only the calls caused by the drop are compared.
        log.clear();

        QMimeData data;
        data.setUrls(QList<QUrl>(urls.begin(), urls.end()));
        const auto [entered, dropped] = drop(w, &data);
        // A row with an expected file must be accepted at both enter and drop; a row with none
        // must be refused at both.
        QCOMPARE(entered, !expected.isEmpty());
        QCOMPARE(dropped, !expected.isEmpty());
        QCOMPARE(taken(window), expected.isEmpty() ? before : expected);

        const bool player = window == QLatin1String("player") || window == QLatin1String("strip");
        if (player) {
            // As the dialog's choice: stopped now, opened and played one second later. The
            // windows read the state as it changes; only the calls count here.
            QStringList calls = log;
            // State entries depend on how often the windows read the state, so only the other
            // calls are compared.
            calls.removeAll(QStringLiteral("State"));
            QCOMPARE(calls, expected.isEmpty() ? QStringList() : QStringList{"Stop"});
            // The pending delayed open is the sign that the file will be opened and played later.
            QCOMPARE(openDelay()->isActive(), !expected.isEmpty());
        } else {
            // A refused drop leaves the label at its initial text.
            QCOMPARE(w->findChild<QLabel *>("inputPathLabel")->text(),
                     expected.isEmpty() ? QStringLiteral("Input Path...") : expected);
        }
    }

    // Text that is no list of files is refused.
    void plainTextIsRefused() {
        makeProgram(QString());
        app->start();
        QMimeData data;
        // Text holding a path, but no URL list.
        data.setText(file("second.mp3"));
        const auto [entered, dropped] = drop(app->player()->window(), &data);
        QVERIFY(!entered && !dropped);
        QCOMPARE(session()->currentFile(), QString());
    }
};

JORVANE_TEST_MAIN(TestDrops)
#include "test_drops.moc"
