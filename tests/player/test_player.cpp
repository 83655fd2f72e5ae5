/*
 * Drives the whole program through ProgramFixture and checks what it asks of a recording engine
 * and what its windows show: start-up from the registry store, command-line files, hand-over
 * between instances on a local socket, transport, clock, seek bars, skinned pictures, menus and
 * the tray icon. Hooks installed once in initTestCase turn ending the program, opening links,
 * message boxes and the file dialog into records. Before each test, init empties these records and
 * the store, and cleanup destroys the program afterwards. Most tests begin with started() and call
 * runOpenStep in place of waiting for the delayed open-and-play step.
 */
#include "app/Jorvane.h"
#include "platform/CommonDialog.h"
#include "platform/FileHandle.h"
#include "platform/MessageBox.h"
#include "platform/NotifyIcon.h"
#include "platform/SeekTrack.h"
#include "platform/SingleInstance.h"
#include "platform/SkinLabel.h"
#include "platform/SkinPicture.h"
#include "platform/WindowServices.h"
#include "player/LevelMeterBox.h"
#include "player/PlayerWindow.h"
#include "playlist/PlaylistWindow.h"
#include "settings/PreferencesWindow.h"
#include "settings/SettingsPaths.h"
#include "strip/StripWindow.h"
#include "tests/support/MessageBoxProbe.h"
#include "tests/support/ProgramFixture.h"
#include "tests/support/TestEnvironment.h"
#include "tools/PropertiesWindow.h"
#include "update/UpdateWindow.h"
#include "update/VersionCheck.h"

#include <QAccessible>
#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QLocalSocket>
#include <QMenu>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QSystemTrayIcon>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <memory>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>
#include <vector>

namespace {
// Registry root under which the tests write the values that start-up reads.
const QString Machine = QStringLiteral("HKEY_LOCAL_MACHINE");

// The colour a label's text is drawn in, taken from its palette; setTextColorOf at the end of the
// class writes the same role.
QColor textColor(QWidget *w) {
    return w->palette().color(QPalette::WindowText);
}
} // namespace

// The recording lists below are filled by hooks from initTestCase and emptied in init, so each
// test sees only what its own steps caused.
class TestPlayer : public QObject, ProgramFixture {
    Q_OBJECT

    QStringList urls;
    // Texts of message boxes, caught by the hook instead of a shown box.
    QStringList messages;
    // One filter string per file dialog opened, so its size counts the dialogs.
    QStringList dialogFilters;

    // Valid only between make and cleanup, since cleanup resets app.
    PlayerWindow *player() { return app->player(); }

    // The engine calls since the log was cleared, without the reads of its state, which
    // every view that follows the state makes.
    QStringList engineCalls() const {
        // A copy is filtered, so log itself keeps the State reads, which
        // exitProgramRemovesTheIconAndEnds compares in full.
        QStringList result = log;
        result.removeAll(QStringLiteral("State"));
        return result;
    }
    // SkinPicture is the default type because most of the controls looked up by name are pictures.
    template <typename T = SkinPicture> T *control(const char *name) {
        return player()->control<T>(QString::fromLatin1(name));
    }

    // A fresh program with a recording engine; the player is not loaded yet.
    void make(const QStringList &files) {
        makeProgram(files);
        // Menus are recorded rather than popped up, so no popup blocks the test and a test can
        // compare which menu opened; the position is ignored.
        player()->setMenuPopperForTesting([this](QMenu *menu, QPoint) { menus << menu; });
    }

    void make(const QString &file = QString()) {
        // An empty string means no command-line files, not one empty path.
        make(file.isEmpty() ? QStringList() : QStringList{file});
    }

    // A complete start-up with the strip made (its load step reads the engine's state),
    // the log cleared after it.
    void started(const QString &commandLine = QString()) {
        make(commandLine);
        app->start();
        QVERIFY(!app->isEnding());
        // Building the strip runs its load step, which reads the engine's state; doing it before
        // clearing keeps those reads out of the log a test inspects.
        app->strip()->window();
        log.clear();
    }

    // Press and release through the window, as the window system delivers them.
    void click(QWidget *target, Qt::MouseButton button = Qt::LeftButton, bool release = true) {
        // Events go to the window's QWindow and reach the child through the window's own dispatch,
        // at the child's centre in window coordinates.
        QWindow *handle = player()->window()->windowHandle();
        const QPoint at = target->mapTo(player()->window(), target->rect().center());
        QTest::mousePress(handle, button, {}, at);
        // With release false the button stays held, so pressed pictures can be checked between
        // press and release.
        if (release)
            QTest::mouseRelease(handle, button, {}, at);
    }

private slots:
    void initTestCase() {
        // Ending the program only counts in ends, so the test process keeps running.
        Jorvane::setTerminatorForTesting([this] { ++ends; });
        setUrlOpenerForTesting([this](const QString &url) { urls << url; });
        setMessageBoxHook([this](const QString &text, const QString &) { messages << text; });
        // The dialog records its filter and answers dialogAnswer; an empty answer acts as a
        // cancel.
        CommonDialog::setScriptForTesting([this](const CommonDialog &dialog, CommonDialog::Mode) {
            dialogFilters << dialog.filter();
            return dialogAnswer;
        });
    }

    void init() {
        clearStore();
        // A test that turns the mixer off would otherwise leave it off for the next one.
        setMixerAvailable(true);
        ends = 0;
        menus.clear();
        urls.clear();
        messages.clear();
        dialogFilters.clear();
        // Reset so every dialog cancels unless the test sets an answer.
        dialogAnswer.reset();
    }

    // Destroys the program so that the next make starts fresh.
    void cleanup() { app.reset(); }

    // ----- start-up -----

    void firstRunWithEmptyStore() {
        // Each hook appends its name and reports success through the comma operator, which makes
        // the order of the three start-up steps visible.
        QStringList calls;
        make();
        player()->prepareLevelMeter = [&] {
            return calls << "meter", true;
        };
        player()->checkForUpdate = [&] {
            return calls << "version", true;
        };
        player()->registerMp3Association = [&] {
            return calls << "association", true;
        };
        app->start();

        // With an empty store all three steps run, in this order.
        QCOMPARE(calls, QStringList({"meter", "version", "association"}));
        PreferencesWindow *pref = app->preferences();
        // Empty-store defaults: colour index 0 for both lists, all three boxes checked, an
        // interval of 30.
        QCOMPARE(pref->meterColourList()->currentIndex(), 0);
        QCOMPARE(pref->clockColourList()->currentIndex(), 0);
        QVERIFY(pref->stayOnTopBox()->isChecked() && pref->titleGlowBox()->isChecked() &&
                pref->levelMeterBox()->isChecked());
        QCOMPARE(pref->meterStepField()->text(), QStringLiteral("30"));
        // Colour index 0 gives a blue clock and a green level meter.
        QCOMPARE(textColor(playerControl<SkinLabel>("clockMinutes")), QColor(0, 0, 255));
        QCOMPARE(textColor(playerControl<SkinLabel>("clockColon")), QColor(0, 0, 255));
        QCOMPARE(playerControl<LevelMeterBox>("levelMeter")->ForeColor(), QColor(0, 255, 0));
        QVERIFY(player()->window()->windowFlags().testFlag(Qt::WindowStaysOnTopHint));
        QVERIFY(player()->window()->isVisible());

        // The version step leaves its value under the start-up key.
        QCOMPARE(
            RegGetString("HKEY_CURRENT_USER\\Software\\Jorvane 2000\\Startup", "Version").toText(),
            QStringLiteral("45"));
        // No command line: no current file, and the open step is not armed.
        QCOMPARE(session()->currentFile(), QString());
        QVERIFY(!openDelay()->isActive());

        // The lights follow the engine's state before the volume is set.
        QCOMPARE(engineCalls(), QStringList({"SetVolume(100,100)"}));
        // Only the stop light is lit.
        QVERIFY(!playerControl("light-playing")->isShown());
        QVERIFY(playerControl("light-stopped")->isShown());
        // The tray icon with id 1 exists after a normal start.
        QVERIFY(notifyIconForTesting(player()->window(), 1));
        QCOMPARE(notifyIconForTesting(player()->window(), 1)->toolTip(),
                 QStringLiteral("Jorvane for Windows!"));
        // At volume 100 all twenty volume segments show.
        for (int i = 1; i <= 20; ++i)
            QVERIFY(volumeSegment(i)->isShown());
        QCOMPARE(session()->volumeRight(), 100);
        QCOMPARE(session()->volumeLeft(), 100);
    }

    void storedSettingsReachThePreferences() {
        // Worked example: meter index 7 gives a white level meter and clock index 8 a clock of
        // 0xC0 grey, while Ontop and Flash at 0 clear their boxes.
        RegSetString(Machine, "MeterColor", "7");
        RegSetString(Machine, "ClockColor", "8");
        RegSetString(Machine, "Ontop", "0");
        RegSetString(Machine, "Flash", "0");
        RegSetString(Machine, "VU", "1");
        RegSetString(Machine, "UpdateInt", "25");
        started();
        PreferencesWindow *pref = app->preferences();
        QCOMPARE(pref->meterColourList()->currentIndex(), 7);
        QCOMPARE(pref->clockColourList()->currentIndex(), 8);
        QVERIFY(!pref->stayOnTopBox()->isChecked());
        QVERIFY(!pref->titleGlowBox()->isChecked());
        QVERIFY(pref->levelMeterBox()->isChecked());
        // UpdateInt reaches the interval field as its stored text.
        QCOMPARE(pref->meterStepField()->text(), QStringLiteral("25"));
        QCOMPARE(textColor(playerControl<SkinLabel>("clockSeconds")), QColor(0xC0, 0xC0, 0xC0));
        QCOMPARE(playerControl<LevelMeterBox>("levelMeter")->ForeColor(), QColor(255, 255, 255));
        // With stay-on-top off the window loses the hint.
        QVERIFY(!player()->window()->windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    }

    // The first read that fails leaves it and every later control at the loaded values.
    void failedReadsStopTheLoading_data() {
        QTest::addColumn<QString>("missing");
        QTest::addColumn<QString>("badText");
        QTest::addColumn<int>("clockIndex");
        QTest::addColumn<QString>("interval");
        // With no first value, loading stops before ClockColor, so the clock keeps index 0 and the
        // field keeps 30.
        QTest::newRow("no MeterColor") << "MeterColor"
                                       << "" << 0 << "30";
        // With no last value, every earlier value is loaded (clock index 3) and the field shows
        // "Error".
        QTest::newRow("no UpdateInt") << "UpdateInt"
                                      << "" << 3 << "Error";
        // A bad MeterColor text stops loading just as a missing one does.
        QTest::newRow("meter index out of the list") << ""
                                                     << "9" << 0 << "30";
        QTest::newRow("meter not a number") << ""
                                            << "green" << 0 << "30";
    }
    void failedReadsStopTheLoading() {
        QFETCH(QString, missing);
        QFETCH(QString, badText);
        QFETCH(int, clockIndex);
        QFETCH(QString, interval);
        // The two lists pair by index; the row's missing name is not written, and for MeterColor
        // only (i == 0) badText replaces "2".
        const QStringList names = {"MeterColor", "ClockColor", "OnTop", "Flash", "VU", "UpdateInt"};
        const QStringList values = {"2", "3", "0", "0", "0", "40"};
        for (int i = 0; i < names.size(); ++i) {
            if (names[i] != missing)
                RegSetString(Machine, names[i], i == 0 && !badText.isEmpty() ? badText : values[i]);
        }
        started();
        QCOMPARE(app->preferences()->clockColourList()->currentIndex(), clockIndex);
        QCOMPARE(app->preferences()->meterStepField()->text(), interval);
        // The box is expected checked exactly when clockIndex is 0: there loading stopped before
        // OnTop's "0" was read, leaving the default.
        QCOMPARE(app->preferences()->stayOnTopBox()->isChecked(), clockIndex == 0);
        // Start-up goes on with the colours and the rest of its steps.
        QCOMPARE(session()->volumeRight(), 100);
    }

    // What the command line names becomes the list, made absolute, in its order; the first
    // becomes the current file without a stop, and the open-and-play step is armed.
    void commandLine_data() {
        QTest::addColumn<QStringList>("files");
        QTest::addColumn<QStringList>("list");
        // "$DIR" stands for a temporary folder holding real files and "$CWD" for the current
        // folder; both are substituted in the test body, and /music/a.mp3 need not exist to be
        // listed.
        QTest::newRow("one file") << QStringList{"/music/a.mp3"} << QStringList{"/music/a.mp3"};
        QTest::newRow("none") << QStringList() << QStringList();
        QTest::newRow("relative path made absolute")
            << QStringList{"songs/track 440.mp3"} << QStringList{"$CWD/songs/track 440.mp3"};
        QTest::newRow("several, in order")
            << QStringList{"$DIR/y.mp3", "songs/b.mp3", "$DIR/x.mp3"}
            << QStringList{"$DIR/y.mp3", "$CWD/songs/b.mp3", "$DIR/x.mp3"};
    }
    void commandLine() {
        QFETCH(QStringList, files);
        QFETCH(QStringList, list);
        // Opening for writing creates x.mp3 and y.mp3 empty, so the several-files row names
        // existing files.
        QTemporaryDir dir;
        for (const char *name : {"x.mp3", "y.mp3"}) {
            QFile file(dir.filePath(QString::fromUtf8(name)));
            QVERIFY(file.open(QIODevice::WriteOnly));
        }
        files.replaceInStrings(QStringLiteral("$DIR"), dir.path());
        list.replaceInStrings(QStringLiteral("$DIR"), dir.path());
        // Relative entries are expected resolved against the current folder at start-up.
        list.replaceInStrings(QStringLiteral("$CWD"), QDir::currentPath());
        make(files);
        app->start();
        QStringList inList;
        for (const PlaylistEntry &entry : session()->playlist()->entries())
            inList << entry.path;
        QCOMPARE(inList, list);
        // value(0) gives an empty string for the "none" row, so the same checks cover both cases.
        const QString first = list.value(0);
        QCOMPARE(session()->currentFile(), first);
        // The first entry is current, and -1 stands for an empty list.
        QCOMPARE(session()->playlist()->currentRow(), list.isEmpty() ? -1 : 0);
        // The first file becomes current without a Stop, unlike a dialog choice, which logs one.
        QVERIFY(!log.contains(QStringLiteral("Stop")));
        QCOMPARE(openDelay()->isActive(), !first.isEmpty());
        QCOMPARE(app->strip()->isLoaded(), !first.isEmpty());
        if (!first.isEmpty()) {
            QVERIFY(stripControl<QTimer>("refreshTimer")->isActive());
            QVERIFY(!app->strip()->window()->isVisible());
            // The open step waits 1000 ms after start-up.
            QCOMPARE(openDelay()->interval(), 1000);
            // Runs the armed step at once instead of waiting for its timer.
            runOpenStep();
            QVERIFY(log.contains("OpenForPlaying(" + first + ")"));
        }
    }

    // Without a mixer the player shows with its colours and nothing after the mixer step.
    void noMixer() {
        // Index 2 for both colours gives red, checked below, showing that the colours load before
        // the mixer step.
        RegSetString(Machine, "MeterColor", "2");
        RegSetString(Machine, "ClockColor", "2");
        // The sound server address points at a socket that does not exist, so the mixer step
        // fails.
        setMixerAvailable(false);
        QStringList calls;
        make("/music/a.mp3");
        player()->prepareLevelMeter = [&] {
            return calls << "meter", true;
        };
        app->start();
        // The meter hook never runs, and neither does anything after it.
        QVERIFY(calls.isEmpty());
        QVERIFY(player()->window()->isVisible());
        QCOMPARE(textColor(playerControl<SkinLabel>("clockMinutes")), QColor(255, 0, 0));
        QCOMPARE(playerControl<LevelMeterBox>("levelMeter")->ForeColor(), QColor(255, 0, 0));
        // The command-line file is not taken, since that happens after the mixer step.
        QVERIFY(!session()->hasFile());
        QCOMPARE(
            RegGetString("HKEY_CURRENT_USER\\Software\\Jorvane 2000\\Startup", "Version").toText(),
            QStringLiteral("Error"));
        QVERIFY(!openDelay()->isActive());
        QVERIFY(!notifyIconForTesting(player()->window(), 1));
        QVERIFY(log.isEmpty());
        // Both lights show, because neither was updated from the engine.
        QVERIFY(playerControl("light-playing")->isShown() &&
                playerControl("light-stopped")->isShown());
        // No volume segments and a volume of 0.
        QVERIFY(!volumeSegment(1)->isShown());
        QVERIFY(!session()->volumeRight());
        QVERIFY(!player()->window()->windowFlags().testFlag(Qt::WindowStaysOnTopHint));

        // Play then opens the dialog; a choice plays one second later.
        dialogAnswer = QStringLiteral("/music/b.mp3");
        // Builds the strip and clears the log, as started() does.
        app->strip()->window();
        log.clear();
        player()->play();
        QCOMPARE(dialogFilters.size(), 1);
        QCOMPARE(session()->currentFile(), *dialogAnswer);
        // The dialog's choice stops the engine and arms the step, as on a normal start.
        QCOMPARE(engineCalls(), QStringList({"Stop"}));
        QVERIFY(openDelay()->isActive());
    }

    // A failing step after the colours runs the sequence again from the colours; a second
    // failure ends it.
    void recoveryPointResumesAtTheColours() {
        QStringList calls;
        make();
        // failures starts at 1: the first association call tests 1 <= 0, fails and leaves 0, the
        // sequence reruns from the colours, and the second call tests 0 <= 0 and passes, four
        // calls in all.
        int failures = 1;
        player()->prepareLevelMeter = [&] {
            return calls << "meter", true;
        };
        player()->registerMp3Association = [&] {
            calls << "association";
            return failures-- <= 0;
        };
        app->start();
        QCOMPARE(calls, QStringList({"meter", "association", "meter", "association"}));
        // The volume is set only once across both passes.
        QCOMPARE(log.count("SetVolume(100,100)"), 1);

        calls.clear();
        make();
        player()->prepareLevelMeter = [&] {
            return calls << "meter", true;
        };
        // An update check that always fails runs the meter step twice, then the second failure
        // ends the sequence before the association or the icon.
        player()->checkForUpdate = [&] {
            return false;
        };
        app->start();
        QCOMPARE(calls, QStringList({"meter", "meter"}));
        QVERIFY(!notifyIconForTesting(player()->window(), 1));
        // The window shows even so.
        QVERIFY(player()->window()->isVisible());
    }

    void secondInstanceActivatesTheFirstAndEnds() {
        // A listener on the same title stands in for a running instance.
        SingleInstance running(Jorvane::title());
        QVERIFY(running.listen());
        QSignalSpy handed(&running, &SingleInstance::filesHandedOver);
        make("/music/a.mp3");
        app->start();
        // The new instance ends through the terminator, stays hidden, makes no icon and sets no
        // volume.
        QCOMPARE(ends, 1);
        QVERIFY(app->isEnding());
        QVERIFY(!player()->window()->isVisible());
        QCOMPARE(player()->window()->windowTitle(), QStringLiteral("#$#"));
        QVERIFY(!notifyIconForTesting(player()->window(), 1));
        QVERIFY(!log.contains("SetVolume(100,100)"));
        // A file that is not there is handed over all the same, for the running player to
        // say that it cannot be played.
        QVERIFY(handed.wait(2000));
        // The first argument of the first signal is the list of paths.
        QCOMPARE(handed.at(0).at(0).toStringList(), QStringList{"/music/a.mp3"});
    }

    // A socket left behind by a crashed player does not stop the next one; the new socket
    // is for its owner only.
    void staleSocketIsReplaced() {
        // A throwaway instance gives the path the real one will use.
        const QString path = SingleInstance(Jorvane::title()).socketPath();
        // Binding creates the socket file; closing without unlinking leaves a socket nobody
        // listens on, as a crashed process would.
        const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        // qstrncpy truncates and terminates within sun_path.
        qstrncpy(address.sun_path, QFile::encodeName(path).constData(), sizeof address.sun_path);
        QCOMPARE(::bind(fd, reinterpret_cast<sockaddr *>(&address), sizeof address), 0);
        ::close(fd);
        QVERIFY(QFileInfo::exists(path));

        started();
        // No end: start-up took over the path instead of taking it for a running instance.
        QCOMPARE(ends, 0);
        const QFileInfo socket(path);
        QVERIFY(socket.exists());
        // The group and other read and write bits must all be clear.
        QCOMPARE(socket.permissions() &
                     (QFile::ReadGroup | QFile::WriteGroup | QFile::ReadOther | QFile::WriteOther),
                 QFileDevice::Permissions());

        // The player now answers a later instance by coming to the front.
        player()->window()->hide();
        SingleInstance later(Jorvane::title());
        QVERIFY(later.activateRunning());
    }

    // A second start hands its file over, made absolute, and ends without playing it.
    void secondStartHandsItsFileOver() {
        // The file sits in the runtime folder, and the current folder moves there so the relative
        // name resolves to it.
        const QString folder = qEnvironmentVariable("XDG_RUNTIME_DIR") + "/handed";
        QDir().mkpath(folder);
        QFile(folder + "/my song.mp3").open(QIODevice::WriteOnly);
        SingleInstance running(Jorvane::title());
        QVERIFY(running.listen());
        QSignalSpy handed(&running, &SingleInstance::filesHandedOver);
        const QString before = QDir::currentPath();
        QDir::setCurrent(folder);
        make("my song.mp3");
        app->start();
        // Restored before any check can return early.
        QDir::setCurrent(before);
        QCOMPARE(ends, 1);
        QVERIFY(handed.wait(2000));
        QCOMPARE(handed.first().first().toStringList(), QStringList{folder + "/my song.mp3"});
    }

    // The running player takes a handed-over file as the dialog's choice and comes back out
    // of the notification area or the strip; a start without a file only brings it back.
    void runningPlayerTakesAHandedOverFile() {
        started();
        const QString song = qEnvironmentVariable("XDG_RUNTIME_DIR") + "/handed.mp3";
        QFile(song).open(QIODevice::WriteOnly);
        QWidget *window = player()->window();

        // From the tray, a start without files only brings the player back: not minimised, no
        // file, no engine calls.
        player()->minimizeToTray();
        QVERIFY(SingleInstance(Jorvane::title()).activateRunning());
        QTRY_VERIFY(window->isVisible());
        QVERIFY(!window->isMinimized());
        QCOMPARE(session()->currentFile(), QString());
        QVERIFY(log.isEmpty());

        // From strip mode a start with a file shows the player, hides the strip, stops and arms
        // the step.
        player()->stripMode();
        QVERIFY(SingleInstance(Jorvane::title()).activateRunning({song}));
        QTRY_COMPARE(session()->currentFile(), song);
        QVERIFY(window->isVisible());
        QVERIFY(!app->strip()->window()->isVisible());
        QCOMPARE(engineCalls(), QStringList{"Stop"});
        QVERIFY(openDelay()->isActive());
        runOpenStep();
        // mid(1, 2) skips the Stop logged before the step.
        QCOMPARE(engineCalls().mid(1, 2), QStringList({"OpenForPlaying(" + song + ")", "Play"}));
    }

    // A missing file handed over is taken, and the player says it cannot be played, as at
    // a first start.
    void handOverOfAMissingFileIsShown() {
        started();
        // Writes the line protocol "open <path>\n" directly, as another instance would.
        QLocalSocket peer;
        peer.connectToServer(SingleInstance(Jorvane::title()).socketPath());
        QVERIFY(peer.waitForConnected(1000));
        peer.write("open /no/such/file.mp3\n");
        peer.waitForBytesWritten(1000);
        QTRY_COMPARE(session()->currentFile(), QStringLiteral("/no/such/file.mp3"));
        // Set after the hand-over but before the step, so the open fails there.
        engine->openError = QStringLiteral("no such file");
        messages.clear();
        runOpenStep();
        QCOMPARE(messages.size(), 1);
        QVERIFY2(messages[0].contains(QStringLiteral("/no/such/file.mp3")),
                 qPrintable(messages[0]));
    }

    // What is neither a file nor missing is not taken, whatever a peer writes on the socket.
    void handOverOfWhatIsNoFile() {
        started();
        const QString path = SingleInstance(Jorvane::title()).socketPath();
        const QByteArray requests[] = {
            "open " + QFile::encodeName(qEnvironmentVariable("XDG_RUNTIME_DIR")) + "\n",
            "open relative.mp3\n",
            "play /etc/passwd\n",
            QByteArray(SingleInstance::MaxRequest + 100, 'x') + "\n",
        };
        for (const QByteArray &request : requests) {
            QLocalSocket peer;
            peer.connectToServer(path);
            QVERIFY(peer.waitForConnected(1000));
            peer.write(request);
            peer.waitForBytesWritten(1000);
            // 50 ms lets the running instance read and act on each request before the next one.
            QTest::qWait(50);
        }
        QCOMPARE(session()->currentFile(), QString());
        QVERIFY(log.isEmpty());
        QVERIFY(!openDelay()->isActive());
    }

    // Several paths go over in one request, made absolute and in their order: files,
    // folders and list files. Of several, a path that names nothing is left out.
    void secondStartHandsSeveralPathsOver() {
        const QString folder = qEnvironmentVariable("XDG_RUNTIME_DIR") + "/several";
        // Names with spaces and a folder; gone.mp3 is never created.
        QDir().mkpath(folder + "/sub folder");
        for (const char *name : {"b side.mp3", "a.mp3", "list.m3u8"})
            QFile(folder + "/" + name).open(QIODevice::WriteOnly);
        SingleInstance running(Jorvane::title());
        QVERIFY(running.listen());
        QSignalSpy handed(&running, &SingleInstance::filesHandedOver);
        const QString before = QDir::currentPath();
        QDir::setCurrent(folder);
        make(QStringList{"b side.mp3", folder + "/sub folder", "gone.mp3", "list.m3u8",
                         folder + "/a.mp3"});
        app->start();
        QDir::setCurrent(before);
        QCOMPARE(ends, 1);
        QVERIFY(handed.wait(2000));
        // gone.mp3 is dropped, while the others keep their order and are made absolute.
        QCOMPARE(handed.first().first().toStringList(),
                 QStringList({folder + "/b side.mp3", folder + "/sub folder", folder + "/list.m3u8",
                              folder + "/a.mp3"}));

        // One folder alone goes as several do.
        handed.clear();
        QVERIFY(SingleInstance(Jorvane::title()).activateRunning({folder + "/sub folder"}));
        QVERIFY(handed.wait(2000));
        QCOMPARE(handed.first().first().toStringList(), QStringList{folder + "/sub folder"});

        // Of several paths that all name nothing, none is left: the player only comes to
        // the front.
        handed.clear();
        // Activation has its own signal, separate from the hand-over.
        QSignalSpy activated(&running, &SingleInstance::activationRequested);
        QVERIFY(SingleInstance(Jorvane::title()).activateRunning({"/no/a.mp3", "/no/b.mp3"}));
        QVERIFY(activated.wait(2000));
        QVERIFY(handed.isEmpty());
    }

    // The running player adds what is handed over to the end of its list, plays the first
    // of it and comes to the front.
    void runningPlayerAddsHandedOverFiles() {
        started();
        const QString folder = qEnvironmentVariable("XDG_RUNTIME_DIR");
        const QStringList songs = {folder + "/one.mp3", folder + "/two.mp3", folder + "/three.mp3"};
        for (const QString &song : songs)
            QFile(song).open(QIODevice::WriteOnly);
        // The first hand-over makes a list of one entry.
        QVERIFY(SingleInstance(Jorvane::title()).activateRunning({songs[0]}));
        QTRY_COMPARE(session()->currentFile(), songs[0]);
        player()->minimizeToTray();
        // After minimising to the tray, the two new files become rows 1 and 2, and row 1, the
        // first of them, becomes current.
        QVERIFY(SingleInstance(Jorvane::title()).activateRunning({songs[1], songs[2]}));
        QTRY_COMPARE(session()->currentFile(), songs[1]);
        QCOMPARE(session()->playlist()->size(), 3);
        for (int row = 0; row < 3; ++row)
            QCOMPARE(session()->playlist()->at(row).path, songs[row]);
        QCOMPARE(session()->playlist()->currentRow(), 1);
        QVERIFY(player()->window()->isVisible());
        QVERIFY(openDelay()->isActive());
        // Cleared so value(0) is the step's open, not earlier calls.
        log.clear();
        runOpenStep();
        QCOMPARE(engineCalls().value(0), "OpenForPlaying(" + songs[1] + ")");
    }

    // A request for several paths is taken only whole: too many paths or bytes are
    // dropped, and a path that is missing, relative or no file or folder makes it an
    // activation. The limits themselves are taken.
    void handOverOfSeveralPathsIsChecked_data() {
        const QString song = qEnvironmentVariable("XDG_RUNTIME_DIR") + "/checked.mp3";
        QFile(song).open(QIODevice::WriteOnly);
        const QByteArray path = QFile::encodeName(song);
        // A request is the command, the paths separated by NUL bytes, and a newline.
        const auto openAll = [](const QByteArrayList &paths) {
            return "open-all " + paths.join('\0') + "\n";
        };
        // As many paths as allowed, filling a request of MaxRequest bytes: slashes added
        // to the song's path still name it.
        QByteArrayList most(SingleInstance::MaxPaths, path);
        // room is what MaxRequest leaves after the bare paths. Each path gains room / n slashes,
        // and the first also the remainder, so the request is exactly MaxRequest bytes; for
        // example, room 10 over 4 paths gives 4 slashes to the first and 2 to each other.
        const qsizetype room = SingleInstance::MaxRequest - openAll(most).size();
        for (qsizetype i = 0; i < most.size(); ++i)
            most[i].prepend(
                QByteArray(room / most.size() + (i == 0 ? room % most.size() : 0), '/'));
        QByteArrayList tooLong = most;
        // One more slash makes MaxRequest + 1 bytes.
        tooLong[0].prepend('/');
        QTest::addColumn<QByteArray>("request");
        QTest::addColumn<int>("taken");
        QTest::addColumn<bool>("activates");
        // Rows give the number of paths expected handed over and whether an activation is expected
        // instead.
        QTest::newRow("as many paths and bytes as allowed")
            << openAll(most) << SingleInstance::MaxPaths << false;
        QTest::newRow("one path too many")
            << openAll(QByteArrayList(SingleInstance::MaxPaths + 1, path)) << 0 << false;
        QTest::newRow("one byte too long") << openAll(tooLong) << 0 << false;
        QTest::newRow("a missing path") << openAll({path, "/no/such/file.mp3"}) << 0 << true;
        QTest::newRow("a relative path") << openAll({path, "checked.mp3"}) << 0 << true;
        // /dev/null is neither a file nor a folder, so the request becomes an activation.
        QTest::newRow("a device") << openAll({"/dev/null", path}) << 0 << true;
        QTest::newRow("an empty path") << openAll({path, ""}) << 0 << true;
        // Without a newline the request never completes: neither signal fires, and the peer is
        // expected to be dropped.
        QTest::newRow("no end of line") << "open-all " + path << 0 << false;
    }
    void handOverOfSeveralPathsIsChecked() {
        QFETCH(QByteArray, request);
        QFETCH(int, taken);
        QFETCH(bool, activates);
        SingleInstance running(Jorvane::title());
        QVERIFY(running.listen());
        QSignalSpy handed(&running, &SingleInstance::filesHandedOver);
        QSignalSpy activated(&running, &SingleInstance::activationRequested);
        QLocalSocket peer;
        peer.connectToServer(running.socketPath());
        QVERIFY(peer.waitForConnected(1000));
        peer.write(request);
        // Loops until the large request is fully written or a write wait fails.
        while (peer.bytesToWrite() > 0 && peer.waitForBytesWritten(1000)) {
        }
        // Waits for any outcome: a hand-over, an activation or a dropped peer.
        QTRY_VERIFY(!handed.isEmpty() || !activated.isEmpty() ||
                    peer.state() == QLocalSocket::UnconnectedState);
        // 50 ms more catches a second signal arriving after the first.
        QTest::qWait(50);
        QCOMPARE(handed.size(), taken > 0 ? 1 : 0);
        if (taken > 0)
            QCOMPARE(handed.first().first().toStringList().size(), taken);
        QCOMPARE(activated.size(), activates ? 1 : 0);
    }

    // The socket lives only in a folder that no other user can reach: a runtime folder
    // that is open to others or is a link is passed over for a private folder of our own,
    // and when that one is planted too the player runs unguarded and says so.
    void socketOnlyInAPrivateFolder_data() {
        QTest::addColumn<QString>("runtimeKind");
        QTest::addColumn<bool>("plantOwnFolder");
        // Rows choose how XDG_RUNTIME_DIR is set up and whether the private fallback folder is
        // planted as a link.
        QTest::newRow("runtime folder unset") << "unset" << false;
        QTest::newRow("runtime folder open to others") << "open" << false;
        QTest::newRow("runtime folder is a link") << "link" << false;
        QTest::newRow("own folder planted as a link") << "open" << true;
    }
    void socketOnlyInAPrivateFolder() {
        QFETCH(QString, runtimeKind);
        QFETCH(bool, plantOwnFolder);
        // The real value is kept for the guard to restore.
        const QByteArray runtime = qgetenv("XDG_RUNTIME_DIR");
        const QString cache = QDir::homePath() + "/.cache";
        const QString own = cache + "/jorvane-runtime";
        QTemporaryDir shared;
        // The guard runs on every return, including a failed check: it restores the variable and
        // removes the private folder, whether it is a link or a folder.
        auto restore = qScopeGuard([&] {
            qputenv("XDG_RUNTIME_DIR", runtime);
            QFile::remove(own);
            QDir(own).removeRecursively();
        });
        // Owner and others get full access and the group none, making the folder open to others.
        QVERIFY(QFile::setPermissions(shared.path(), QFile::ReadOwner | QFile::WriteOwner |
                                                         QFile::ExeOwner | QFile::ReadOther |
                                                         QFile::WriteOther | QFile::ExeOther));
        if (runtimeKind == "unset") {
            qunsetenv("XDG_RUNTIME_DIR");
        } else if (runtimeKind == "open") {
            qputenv("XDG_RUNTIME_DIR", QFile::encodeName(shared.path()));
        } else {
            // A link inside the shared folder points at the real runtime folder.
            const QString link = shared.path() + "/link";
            QVERIFY(QFile::link(QFile::decodeName(runtime), link));
            qputenv("XDG_RUNTIME_DIR", QFile::encodeName(link));
        }
        if (plantOwnFolder) {
            // The private folder's path is taken by a link to the shared folder before the
            // instance picks its place.
            QVERIFY(QDir().mkpath(cache));
            QVERIFY(QFile::link(shared.path(), own));
        }

        SingleInstance instance(Jorvane::title());
        if (plantOwnFolder) {
            // No socket path: listen still succeeds but warns, and nothing appears in the shared
            // folder.
            QCOMPARE(instance.socketPath(), QString());
            QTest::ignoreMessage(QtWarningMsg,
                                 QRegularExpression("without the single-instance guard"));
            QVERIFY(instance.listen());
            QVERIFY(QDir(shared.path()).entryList(QDir::System | QDir::Files).isEmpty());
            return;
        }
        // The socket lives in the private folder.
        QCOMPARE(QFileInfo(instance.socketPath()).absolutePath(), own);
        QVERIFY(instance.listen());
        // Once the user and owner bits are masked off, no permission bits may remain.
        QCOMPARE(QFileInfo(own).permissions() &
                     ~(QFile::ReadUser | QFile::WriteUser | QFile::ExeUser | QFile::ReadOwner |
                       QFile::WriteOwner | QFile::ExeOwner),
                 QFileDevice::Permissions());
        QVERIFY(!QFileInfo(own).isSymLink());
        QVERIFY(QDir(shared.path()).entryList(QDir::System | QDir::Files).isEmpty());
        // A later instance still reaches the listener.
        QVERIFY(SingleInstance(Jorvane::title()).activateRunning());
    }

    // Of two instances, the one that does not hold the lock hands over to the one that
    // does, and leaves its socket in place, also when it goes away.
    void secondListenerHandsOverAndLeavesTheSocket() {
        SingleInstance first(Jorvane::title());
        QVERIFY(first.listen());
        QSignalSpy handed(&first, &SingleInstance::filesHandedOver);
        const QString song = qEnvironmentVariable("XDG_RUNTIME_DIR") + "/second.mp3";
        QFile(song).open(QIODevice::WriteOnly);
        {
            SingleInstance second(Jorvane::title());
            // listen returns false because the path is held, handing the song over instead; the
            // scope then destroys the second instance.
            QVERIFY(!second.listen({song}));
        }
        QVERIFY(handed.wait(2000));
        QCOMPARE(handed.first().first().toStringList(), QStringList{song});
        // Destroying the second instance left the first one's socket file.
        QVERIFY(QFileInfo::exists(first.socketPath()));
        QSignalSpy activated(&first, &SingleInstance::activationRequested);
        QVERIFY(SingleInstance(Jorvane::title()).activateRunning());
        QVERIFY(activated.wait(2000));
    }

    // Peers that connect and never finish a line are dropped after a while, and however
    // many there are, a real request still gets through.
    void idlePeersAreDroppedAndCapped() {
        SingleInstance running(Jorvane::title());
        QVERIFY(running.listen());
        QSignalSpy handed(&running, &SingleInstance::filesHandedOver);
        // Connected without waiting, so that the running instance, on this thread, accepts
        // them as they come.
        constexpr int Peers = 3 * SingleInstance::MaxClients;
        // Three times MaxClients peers, more than the listener keeps.
        std::vector<std::unique_ptr<QLocalSocket>> idle;
        int connected = 0;
        for (int i = 0; i < Peers; ++i) {
            idle.push_back(std::make_unique<QLocalSocket>());
            QLocalSocket *peer = idle.back().get();
            // Each peer writes an unfinished "open /par" with no newline as soon as it connects.
            connect(peer, &QLocalSocket::connected, peer, [peer, &connected] {
                ++connected;
                peer->write("open /par");
            });
            peer->connectToServer(running.socketPath());
        }
        // QTRY spins the event loop, which lets the listener accept the peers.
        QTRY_COMPARE(connected, Peers);
        const QString song = qEnvironmentVariable("XDG_RUNTIME_DIR") + "/flooded.mp3";
        QFile(song).open(QIODevice::WriteOnly);
        // A real request gets through however many idle peers are waiting.
        QVERIFY(SingleInstance(Jorvane::title()).activateRunning({song}));
        QVERIFY(handed.wait(2000));
        QCOMPARE(handed.first().first().toStringList(), QStringList{song});
        const auto dropped = [&] {
            return std::all_of(idle.begin(), idle.end(), [](const auto &peer) {
                // A zero wait processes pending socket events, so a closed connection shows as
                // UnconnectedState.
                peer->waitForReadyRead(0);
                return peer->state() == QLocalSocket::UnconnectedState;
            });
        };
        // All peers must be dropped within twice IdleMs.
        QTRY_VERIFY_WITH_TIMEOUT(dropped(), 2 * SingleInstance::IdleMs);
    }

    // Running out of file descriptors makes accepting fail for a while; the socket keeps
    // listening and answers once descriptors are free again.
    void socketOutlivesAFailedAccept() {
        SingleInstance running(Jorvane::title());
        QVERIFY(running.listen());
        const QByteArray name = QFile::encodeName(running.socketPath());
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        qstrncpy(address.sun_path, name.constData(), sizeof address.sun_path);

        rlimit limit{};
        QCOMPARE(::getrlimit(RLIMIT_NOFILE, &limit), 0);
        const rlimit before = limit;
        // The guard restores the limit on any early return.
        auto restore = qScopeGuard([&] { ::setrlimit(RLIMIT_NOFILE, &before); });
        // A few more than are open now: the peers take them all, so accepting has none.
        constexpr rlim_t Spare = 8;
        // The limit is the number of descriptors open now, counted in /proc/self/fd, plus Spare.
        limit.rlim_cur = rlim_t(QDir("/proc/self/fd").entryList(QDir::Files).size()) + Spare;
        QCOMPARE(::setrlimit(RLIMIT_NOFILE, &limit), 0);
        std::vector<FileHandle> peers;
        // Each socket connects into the listener's queue without being accepted, until socket()
        // itself fails.
        for (;;) {
            FileHandle peer(::socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK, 0));
            if (!peer.isValid())
                break;
            QCOMPARE(::connect(peer.fd(), reinterpret_cast<sockaddr *>(&address), sizeof address),
                     0);
            peers.push_back(std::move(peer));
        }
        // EMFILE confirms the per-process limit ran out.
        QCOMPARE(errno, EMFILE);
        // 100 ms lets the listener try to accept while no descriptor is free.
        QTest::qWait(100);
        // Descriptors are freed and the limit is restored before asking the listener again.
        peers.clear();
        ::setrlimit(RLIMIT_NOFILE, &before);

        // The socket file and the listener both survived the failed accepts.
        QVERIFY(QFileInfo::exists(running.socketPath()));
        QSignalSpy activated(&running, &SingleInstance::activationRequested);
        QVERIFY(SingleInstance(Jorvane::title()).activateRunning());
        QVERIFY(activated.wait(2000));
    }

    void exitProgramRemovesTheIconAndEnds() {
        started();
        QVERIFY(notifyIconForTesting(player()->window(), 1));
        player()->exitProgram();
        // Exiting removes the tray icon, ends and hides the window.
        QVERIFY(!notifyIconForTesting(player()->window(), 1));
        QCOMPARE(ends, 1);
        QVERIFY(!player()->window()->isVisible());
        // The list is kept with the position, which asks whether anything plays; nothing
        // else of the engine is touched.
        QCOMPARE(log, QStringList({"State"}));
    }

    // ----- transport -----

    // With no file chosen Play asks for one: a choice stops the engine and arms the step,
    // a cancel changes nothing.
    void playWithoutAFileAsksForOne() {
        // The first Play meets the cancel left by init: one dialog, no engine calls, no marquee.
        started();
        player()->play();
        QCOMPARE(dialogFilters, QStringList({"MP3 Files|*.mp3|ALL Files|*.*"}));
        QVERIFY(log.isEmpty());
        QVERIFY(!openDelay()->isActive());
        QVERIFY(!playerControl<QTimer>("marqueeTimer")->isActive());

        dialogAnswer = QStringLiteral("/music/new.mp3");
        player()->play();
        // A choice stops the engine, makes the file current and starts the marquee and the strip's
        // refresh.
        QCOMPARE(engineCalls(), QStringList({"Stop"}));
        QCOMPARE(session()->currentFile(), QStringLiteral("/music/new.mp3"));
        QVERIFY(openDelay()->isActive());
        QVERIFY(playerControl<QTimer>("marqueeTimer")->isActive());
        QVERIFY(stripControl<QTimer>("refreshTimer")->isActive());
        log.clear();
        runOpenStep();
        QCOMPARE(engineCalls().mid(0, 2), QStringList({"OpenForPlaying(/music/new.mp3)", "Play"}));
    }

    // Play starts the file as soon as the engine has opened it; the step it arms does the
    // rest of its work but leaves the sound going, unless the file is no longer playing or
    // paused by then.
    void playStartsTheFileOnce_data() {
        // The rows give the engine's state when the step runs, as the numbers 1, 0 and 2 cast to
        // PlayState.
        QTest::addColumn<int>("stateAtTheStep");
        QTest::addColumn<bool>("opensAgain");
        QTest::newRow("still playing") << 1 << false;
        QTest::newRow("paused meanwhile") << 0 << false;
        QTest::newRow("ended meanwhile") << 2 << true;
    }
    void playStartsTheFileOnce() {
        QFETCH(int, stateAtTheStep);
        QFETCH(bool, opensAgain);
        started("/music/a.mp3");
        // Checked on the sample rate label after the step.
        engine->sampleRate = 44;
        player()->play();
        // Play only opens; the Play call comes when the engine finishes the open.
        QCOMPARE(engineCalls(), QStringList({"OpenForPlaying(/music/a.mp3)"}));
        engine->finishOpen();
        QCOMPARE(engineCalls(), QStringList({"OpenForPlaying(/music/a.mp3)", "Play"}));
        // The state the step will find.
        engine->state = static_cast<PlayState>(stateAtTheStep);
        log.clear();
        runOpenStep();
        // The step opens and plays again only when the file has ended by then.
        QCOMPARE(log.contains(QStringLiteral("OpenForPlaying(/music/a.mp3)")), opensAgain);
        QCOMPARE(log.contains(QStringLiteral("Play")), opensAgain);
        // The step still fills in the sample rate and starts the marquee.
        QCOMPARE(playerControl<SkinLabel>("sampleRate")->text(), QStringLiteral("44"));
        QVERIFY(!openDelay()->isActive());
        QVERIFY(playerControl<QTimer>("marqueeTimer")->isActive());

        // The next step, armed by repeat, opens the file again.
        log.clear();
        // A second step opens and plays once more.
        runOpenStep();
        QCOMPARE(engineCalls().mid(0, 2), QStringList({"OpenForPlaying(/music/a.mp3)", "Play"}));
    }

    // A file chosen or stopped after Play is opened by the step as usual.
    void playThenChoiceOrStopOpensAgain() {
        started("/music/a.mp3");
        player()->play();
        dialogAnswer = QStringLiteral("/music/b.mp3");
        // A choice after Play makes the step open the new file.
        player()->chooseFile();
        log.clear();
        runOpenStep();
        QCOMPARE(engineCalls().mid(0, 2), QStringList({"OpenForPlaying(/music/b.mp3)", "Play"}));

        // Play, Stop, Play and a finished open: the step does not play a second time.
        player()->play();
        player()->stop();
        player()->play();
        engine->finishOpen();
        log.clear();
        runOpenStep();
        QVERIFY(!log.contains(QStringLiteral("Play")));
        // After Play and then Stop, the step opens and plays again even though the engine reports
        // playing.
        player()->play();
        player()->stop();
        engine->state = PlayState::Playing;
        log.clear();
        runOpenStep();
        QCOMPARE(engineCalls().mid(0, 2), QStringList({"OpenForPlaying(/music/b.mp3)", "Play"}));
    }

    // A file the engine cannot open: nothing plays, the stop lights, no rates, no stream
    // kind, a clock at zero, and a message naming the file and the engine's reason.
    void unplayableFile() {
        // A good open and 5000 frames first give the clock, thumb and stereo picture something to
        // clear.
        started("/music/a.mp3");
        engine->sampleRate = 44;
        engine->bitrate = 128;
        runOpenStep();
        session()->framePlayed(5000);
        QVERIFY(playerControl("stereo")->isShown());

        // The next open fails with this reason, and the rates read -1.
        engine->openError = QStringLiteral("The file \u201C/music/b.mp3\u201D is empty.");
        engine->sampleRate = -1;
        engine->bitrate = -1;
        // Arms the step by hand, as a choice would.
        session()->startWith(QStringLiteral("/music/b.mp3"));
        openDelay()->start();
        stripControl<QTimer>("refreshTimer")->start();
        log.clear();
        runOpenStep();
        // The message is the "cannot be played" line, a blank line and then the engine's reason.
        QCOMPARE(messages, QStringList({QStringLiteral("The file \u201C/music/b.mp3\u201D cannot "
                                                       "be played.\n\nThe file \u201C/music/"
                                                       "b.mp3\u201D is empty.")}));
        QVERIFY(!log.contains(QStringLiteral("Play")));
        // The failed open leaves the engine stopped and lights the stop lights on both windows.
        QCOMPARE(engine->state, PlayState::Stopped);
        QVERIFY(!playerControl("light-playing")->isShown() &&
                playerControl("light-stopped")->isShown());
        QVERIFY(!stripControl("light-playing")->isShown() &&
                stripControl("light-stopped")->isShown());
        // Empty rate labels, no stream kind, a zeroed clock and thumb, and every timer stopped.
        QCOMPARE(playerControl<SkinLabel>("sampleRate")->text(), QString());
        QCOMPARE(playerControl<SkinLabel>("bitRate")->text(), QString());
        QVERIFY(!playerControl("stereo")->isShown() && !playerControl("mono")->isShown());
        QCOMPARE(playerControl<SkinLabel>("clockMinutes")->text() + ":" +
                     playerControl<SkinLabel>("clockSeconds")->text(),
                 QStringLiteral("00:00"));
        QCOMPARE(stripControl<SkinLabel>("clockSeconds")->text(), QStringLiteral("00"));
        QCOMPARE(playerControl<SeekTrack>("seekBar")->thumbLeft(), 0.0);
        QVERIFY(!openDelay()->isActive());
        QVERIFY(!stripControl<QTimer>("refreshTimer")->isActive());
        QVERIFY(!playerControl<QTimer>("levelMeterTimer")->isActive());

        // The message box is the player's.
        const ShownMessageBox box = whileMessageBoxShows([this] { runOpenStep(); });
        // The step runs again inside whileMessageBoxShows so that the box's owner and title can be
        // read.
        QVERIFY(box.shown);
        QCOMPARE(box.owner, player()->window());
        QCOMPARE(box.title, applicationTitle());
    }

    // The skin under the stereo and mono pictures is blank (each row one colour of the
    // display's gradient), so a lit MONO shows no trace of STEREO.
    void streamKindPlaceIsBlankBeneath() {
        started();
        // The place covers both pictures, and the grab is of the background beneath them.
        const QRect place =
            playerControl("stereo")->geometry().united(playerControl("mono")->geometry());
        const QImage beneath = control("background")->grab(place).toImage();
        // Every pixel is compared with the first of its row.
        for (int y = 0; y < beneath.height(); ++y) {
            for (int x = 1; x < beneath.width(); ++x)
                QVERIFY2(beneath.pixel(x, y) == beneath.pixel(0, y),
                         qPrintable(QStringLiteral("at %1,%2").arg(x).arg(y)));
        }
    }

    // The properties window describes the file just opened, not the first one it saw.
    void propertiesFollowEveryOpenedFile() {
        started("/music/a.mp3");
        engine->title = QStringLiteral("First");
        engine->totalLength = 100;
        runOpenStep();
        engine->title = QStringLiteral("Second");
        engine->totalLength = 200;
        session()->startWith(QStringLiteral("/music/b.mp3"));
        // A second file opens, and the window must describe it, not the first.
        runOpenStep();
        PropertiesWindow *tags = app->properties();
        tags->Show();
        QCOMPARE(tags->Path()->text(), QStringLiteral("/music/b.mp3"));
        QCOMPARE(tags->window()->findChild<QLineEdit *>(QStringLiteral("title"))->text(),
                 QStringLiteral("Second"));
        QCOMPARE(tags->window()->findChild<QLabel *>(QStringLiteral("length"))->text(),
                 QStringLiteral("200"));
    }

    void chooseMp3File() {
        started();
        // Reset again so the first choice is a cancel.
        dialogAnswer.reset();
        player()->chooseFile();
        QCOMPARE(dialogFilters, QStringList({"MP3 Files|*.mp3|ALL Files|*.*"}));
        QVERIFY(log.isEmpty());
        QVERIFY(!openDelay()->isActive());
        QCOMPARE(session()->currentFile(), QString());

        dialogAnswer = QStringLiteral("/music/new.mp3");
        player()->chooseFile();
        QCOMPARE(session()->currentFile(), QStringLiteral("/music/new.mp3"));
        // The choice stops the engine and arms the step.
        QCOMPARE(engineCalls(), QStringList({"Stop"}));
        QVERIFY(openDelay()->isActive());
        QVERIFY(!app->strip()->isLoaded() || !stripControl<QTimer>("refreshTimer")->isActive());
    }

    void openAndPlay_data() {
        QTest::addColumn<bool>("flash");
        QTest::addColumn<bool>("vu");
        QTest::newRow("glow and meter") << true << true;
        QTest::newRow("neither") << false << false;
    }
    void openAndPlay() {
        QFETCH(bool, flash);
        QFETCH(bool, vu);
        started("/music/a.mp3");
        app->preferences()->titleGlowBox()->setChecked(flash);
        app->preferences()->levelMeterBox()->setChecked(vu);
        engine->totalFrames = 9000;
        // Moving the thumb away first shows that the open resets it to 0.
        playerControl<SeekTrack>("seekBar")->setThumbLeft(500);
        runOpenStep();

        const QStringList expected = {"OpenForPlaying(/music/a.mp3)", "Play"};
        QCOMPARE(engineCalls(), expected);
        QVERIFY(playerControl("light-playing")->isShown() &&
                !playerControl("light-stopped")->isShown());
        QVERIFY(stripControl("light-playing")->isShown());
        QCOMPARE(playerControl<SeekTrack>("seekBar")->thumbLeft(), 0.0);
        QCOMPARE(playerControl<SeekTrack>("seekBar")->thumbTop(), 10.0);
        // The player's bar is 1200 twips wide and the strip's 405, both ending their lines at that
        // width.
        QCOMPARE(playerControl<SeekTrack>("seekBar")->widthTwips(), 1200.0);
        QCOMPARE(playerControl<SeekTrack>("seekBar")->lineEnd(), 1200.0);
        QCOMPARE(stripControl<SeekTrack>("seekBar")->widthTwips(), 405.0);
        QCOMPARE(stripControl<SeekTrack>("seekBar")->lineEnd(), 405.0);
        QVERIFY(!openDelay()->isActive());
        QVERIFY(!stripControl<QTimer>("refreshTimer")->isActive());
        QVERIFY(playerControl<QTimer>("marqueeTimer")->isActive());
        // The glow and level meter timers follow the two boxes.
        QCOMPARE(playerControl<QTimer>("glowTimer")->isActive(), flash);
        QCOMPARE(playerControl<QTimer>("levelMeterTimer")->isActive(), vu);
    }

    // Pause keeps its pressed picture while the engine reports paused.
    void pauseAndResume() {
        started();
        engine->state = PlayState::Playing;
        // Pausing shows the pressed picture and the stop light.
        player()->pause();
        QCOMPARE(engineCalls(), QStringList({"Pause"}));
        QVERIFY(control("pause-pressed")->isShown() && !control("pause")->isShown());
        QVERIFY(!playerControl("light-playing")->isShown() &&
                playerControl("light-stopped")->isShown());

        // Resuming shows Pause again and the play light.
        log.clear();
        // Resuming calls Pause again, which the engine takes as a toggle back to playing.
        player()->resumeFromPause();
        QCOMPARE(engineCalls(), QStringList({"Pause"}));
        QCOMPARE(engine->state, PlayState::Playing);
        QVERIFY(control("pause")->isShown() && !control("pause-pressed")->isShown());
        QVERIFY(playerControl("light-playing")->isShown() &&
                !playerControl("light-stopped")->isShown());

        log.clear();
        // Resuming while the engine already plays calls nothing.
        player()->resumeFromPause();
        QCOMPARE(engineCalls(), QStringList());
        QVERIFY(control("pause")->isShown());

        // With nothing open an engine that reports 0 keeps the pressed picture.
        engine->state = PlayState::Stopped;
        // The pause picture follows whatever state the engine reports after an idle Pause.
        engine->stateAfterIdlePause = PlayState::Paused;
        player()->pause();
        QVERIFY(control("pause-pressed")->isShown() && !control("pause")->isShown());
        engine->state = PlayState::Stopped;
        engine->stateAfterIdlePause = PlayState::Stopped;
        player()->pause();
        QVERIFY(control("pause")->isShown() && !control("pause-pressed")->isShown());
    }

    // The Pause picture shows the session's state whatever changed it, so the next click on
    // Pause pauses.
    void pausePictureFollowsTheState_data() {
        QTest::addColumn<QString>("route");
        QTest::newRow("pause, stop, play") << "stop, play";
        QTest::newRow("pause, then another file") << "another file";
    }
    void pausePictureFollowsTheState() {
        QFETCH(QString, route);
        started("/music/a.mp3");
        runOpenStep();
        // A real click on the pause picture pauses the open file.
        click(control("pause"));
        QCOMPARE(engine->state, PlayState::Paused);
        QVERIFY(control("pause-pressed")->isShown() && !control("pause")->isShown());

        if (route == "stop, play") {
            click(control("stop"));
            click(control("play"));
            engine->finishOpen();
        } else {
            // Takes a file as if the dialog had chosen it.
            player()->takeFileChoice(QStringLiteral("/music/b.mp3"));
            runOpenStep();
        }
        // Either route leaves the engine playing, the normal pause picture and the play light.
        QCOMPARE(engine->state, PlayState::Playing);
        QVERIFY(control("pause")->isShown() && !control("pause-pressed")->isShown());
        QVERIFY(playerControl("light-playing")->isShown() &&
                !playerControl("light-stopped")->isShown());

        log.clear();
        // So the next click pauses, not resumes.
        click(control("pause"));
        QCOMPARE(engineCalls(), QStringList({"Pause"}));
        QCOMPARE(engine->state, PlayState::Paused);
        QVERIFY(control("pause-pressed")->isShown());
    }

    void stop_data() {
        QTest::addColumn<bool>("flash");
        QTest::newRow("glow on") << true;
        QTest::newRow("glow off") << false;
    }
    void stop() {
        QFETCH(bool, flash);
        started("/music/a.mp3");
        app->preferences()->titleGlowBox()->setChecked(flash);
        // Started by hand so that the stop can be seen ending it.
        playerControl<QTimer>("levelMeterTimer")->start();
        // A pink marquee shows the change to red.
        setTextColorOf(playerControl<SkinLabel>("titleMarquee"), QColor(255, 192, 192));
        engine->state = PlayState::Playing;
        player()->stop();
        QCOMPARE(engineCalls(), QStringList({"Stop"}));
        QVERIFY(!openDelay()->isActive());
        QVERIFY(!stripControl<QTimer>("refreshTimer")->isActive());
        QVERIFY(!playerControl<QTimer>("levelMeterTimer")->isActive());
        // The glow timer stays as the glow box is set.
        QCOMPARE(playerControl<QTimer>("glowTimer")->isActive(), flash);
        QCOMPARE(textColor(playerControl<SkinLabel>("titleMarquee")), QColor(255, 0, 0));
        QVERIFY(playerControl("light-stopped")->isShown() &&
                !playerControl("light-playing")->isShown());
    }

    void jumpsFromTheLastFramePlayed() {
        started();
        // Jumps are measured from the last frame reported: before any frame they land at -173 and
        // 112, and from 1000 at 825 and 1110, 175 back and 110 ahead.
        session()->jumpBack();
        session()->jumpForward();
        session()->framePlayed(1000);
        session()->jumpBack();
        session()->jumpForward();
        QCOMPARE(engineCalls(),
                 QStringList({"Seek(-173)", "Seek(112)", "Seek(825)", "Seek(1110)"}));
    }

    void endOfFile_data() {
        QTest::addColumn<bool>("repeat");
        QTest::newRow("repeat off") << false;
        QTest::newRow("repeat on") << true;
    }
    void endOfFile() {
        QFETCH(bool, repeat);
        started("/music/a.mp3");
        runOpenStep();
        // A click on repeat-off turns repeat on.
        if (repeat)
            click(control("repeat-off"));
        log.clear();
        // The engine has stopped when it reports the end.
        engine->state = PlayState::Stopped;
        // The engine signals the end of the file.
        engine->PlayEnded();
        // Without repeat the player stops the engine; with repeat it arms the step and the strip's
        // refresh instead.
        QCOMPARE(engineCalls(), repeat ? QStringList() : QStringList({"Stop"}));
        QVERIFY(!playerControl("light-playing")->isShown() &&
                playerControl("light-stopped")->isShown());
        QVERIFY(!stripControl("light-playing")->isShown() &&
                stripControl("light-stopped")->isShown());
        QCOMPARE(openDelay()->isActive(), repeat);
        QCOMPARE(stripControl<QTimer>("refreshTimer")->isActive(), repeat);
        QVERIFY(!playerControl<QTimer>("levelMeterTimer")->isActive());
    }

    // ----- clock and seek bar -----

    void clock_data() {
        QTest::addColumn<float>("frameMs");
        QTest::addColumn<int>("frame");
        QTest::addColumn<QString>("minutes");
        QTest::addColumn<QString>("seconds");
        // The clock reads one second behind the elapsed time: 6100 frames of 10 ms are 61 s and
        // read 01:00, and minutes run past two digits (6001 s reads 100:00).
        QTest::newRow("0.5 s") << 10.0f << 50 << "00"
                               << "00";
        QTest::newRow("1 s") << 10.0f << 100 << "00"
                             << "00";
        QTest::newRow("60 s") << 10.0f << 6000 << "00"
                              << "59";
        QTest::newRow("61 s") << 10.0f << 6100 << "01"
                              << "00";
        QTest::newRow("125 s") << 10.0f << 12500 << "02"
                               << "04";
        QTest::newRow("779 s") << 10.0f << 77900 << "12"
                               << "58";
        QTest::newRow("781 s") << 10.0f << 78100 << "13"
                               << "00";
        QTest::newRow("6001 s") << 10.0f << 600100 << "100"
                                << "00";
        // 3999 frames of 0.5 ms are 1999.5 ms, which rounds to 2 s and reads 00:01.
        QTest::newRow("1999.5 ms rounds to 2 s") << 0.5f << 3999 << "00"
                                                 << "01";
    }
    void clock() {
        QFETCH(float, frameMs);
        QFETCH(int, frame);
        QFETCH(QString, minutes);
        QFETCH(QString, seconds);
        started();
        engine->frameMs = frameMs;
        session()->framePlayed(frame);
        // lastFrame keeps the frame reported.
        QCOMPARE(session()->lastFrame(), frame);
        QCOMPARE(playerControl<SkinLabel>("clockMinutes")->text(), minutes);
        QCOMPARE(playerControl<SkinLabel>("clockSeconds")->text(), seconds);
        // The strip shows the same seconds.
        QCOMPARE(stripControl<SkinLabel>("clockSeconds")->text(), seconds);
    }

    // The strip takes the minutes as they stand when the seconds change.
    void stripClockFollowsTheSeconds() {
        started();
        engine->frameMs = 10.0f;
        session()->framePlayed(6000);
        // At 6100 the seconds turn to 00 while the strip's minutes stay 00; only at 6200 does it
        // show 01:01.
        session()->framePlayed(6100);
        QCOMPARE(stripControl<SkinLabel>("clockMinutes")->text(), QStringLiteral("00"));
        QCOMPARE(stripControl<SkinLabel>("clockSeconds")->text(), QStringLiteral("00"));
        session()->framePlayed(6200);
        QCOMPARE(stripControl<SkinLabel>("clockMinutes")->text(), QStringLiteral("01"));
        QCOMPARE(stripControl<SkinLabel>("clockSeconds")->text(), QStringLiteral("01"));
    }

    void thumbsFollowTheFrame() {
        started();
        // The expected places fit 10 twips in plus the frames over the scale, rounded down: 10 +
        // 1234 / 10 = 133 and 10 + 1234 / 30 = 51.
        session()->framePlayed(1234);
        QCOMPARE(playerControl<SeekTrack>("seekBar")->thumbLeft(), 133.0);
        QCOMPARE(stripControl<SeekTrack>("seekBar")->thumbLeft(), 51.0);
    }

    // The thumb stays under the pointer, whatever frames play meanwhile, and the release
    // seeks to where it stands; the strip's thumb goes on following the frames.
    void dragTheThumb() {
        started();
        engine->totalFrames = 9000;
        player()->sizeSeekBars();
        SeekTrack *track = playerControl<SeekTrack>("seekBar");
        track->setThumbLeft(100);

        player()->thumbPressed(150);
        // The thumb moves as far as the pointer: 100 + (300 − 150) = 250.
        player()->thumbMoved(300);
        QCOMPARE(track->thumbLeft(), 250.0);
        session()->framePlayed(5000);
        // Frames arriving during the drag do not move the player's thumb, but the strip's moves to
        // 10 + 5000 / 30 ≈ 176.
        QCOMPARE(track->thumbLeft(), 250.0);
        QCOMPARE(stripControl<SeekTrack>("seekBar")->thumbLeft(), 176.0);
        // A press during the drag starts nothing new.
        player()->thumbPressed(0);
        // The first press still anchors the drag: 100 + (450 − 150) = 400.
        player()->thumbMoved(450);
        QCOMPARE(track->thumbLeft(), 400.0);
        player()->thumbMoved(1e6);
        // The thumb stops at 900, the place of frame 9000 at ten frames a twip.
        QCOMPARE(track->thumbLeft(), 900.0);
        player()->thumbReleased();
        // The release seeks to ten times the thumb's place: 900 × 10 = 9000.
        QCOMPARE(engineCalls(), QStringList({"Seek(9000)"}));
        session()->framePlayed(1234);
        // After the release the thumb follows the frames again.
        QCOMPARE(track->thumbLeft(), 133.0);
        player()->thumbPressed(0);
        player()->thumbMoved(-1e6);
        // Dragging far left stops at 0.
        QCOMPARE(track->thumbLeft(), 0.0);
        player()->thumbReleased();
        QCOMPARE(log.last(), QStringLiteral("Seek(0)"));

        // A click without moving seeks to ten times the thumb's place.
        log.clear();
        session()->framePlayed(1234);
        player()->thumbPressed(40);
        player()->thumbReleased();
        // 133 × 10 = 1330.
        QCOMPARE(engineCalls(), QStringList({"Seek(1330)"}));
        // A move without a press does nothing.
        player()->thumbMoved(500);
        QCOMPARE(track->thumbLeft(), 133.0);
    }

    // A file longer than the bar shows at the usual scale is shown at the scale that puts
    // its last frame at the bar's end, on the player and on the strip; a drag to the end
    // seeks to the last frame. Shorter files keep the usual scale.
    void longFilesFitTheSeekBars_data() {
        QTest::addColumn<int>("frames");
        QTest::addColumn<double>("playerScale");
        QTest::addColumn<double>("stripScale");
        // The player's scale stays 10 up to 31030 frames and the strip's 30 up to 21300; longer
        // files use frames / 3103 and frames / 710, so 57423 frames give about 18.5 and 80.9
        // frames a twip.
        QTest::newRow("fits both") << 9000 << 10.0 << 30.0;
        QTest::newRow("fills the strip's track") << 21300 << 10.0 << 30.0;
        QTest::newRow("fills the player's bar") << 31030 << 10.0 << 31030 / 710.0;
        QTest::newRow("25 minutes") << 57423 << 57423 / 3103.0 << 57423 / 710.0;
    }
    void longFilesFitTheSeekBars() {
        QFETCH(int, frames);
        QFETCH(double, playerScale);
        QFETCH(double, stripScale);
        started();
        engine->totalFrames = frames;
        player()->sizeSeekBars();
        QCOMPARE(player()->seekFramesPerTwip(), playerScale);
        QCOMPARE(app->strip()->seekFramesPerTwip(), stripScale);

        struct Bar {
            SeekTrack *track;
            double width;
            double thumbWidth;
            bool filled;
        };
        // Each bar is filled once the file reaches its threshold frame count.
        const Bar bars[] = {
            {playerControl<SeekTrack>("seekBar"), PlayerWindow::SeekBarWidthTwips,
             PlayerWindow::SeekThumbWidthTwips, frames >= 31030},
            {stripControl<SeekTrack>("seekBar"), StripWindow::SeekTrackWidthTwips,
             StripWindow::SeekThumbWidthTwips, frames >= 21300},
        };
        // At the last frame the thumb lies inside the bar, and at its end when the file
        // fills the bar; half way along such a file it is half way along the bar.
        session()->framePlayed(frames);
        for (const Bar &bar : bars) {
            // The thumb's right end never passes the bar, and lies within 2 twips of its end
            // exactly when the file fills the bar.
            const double end = bar.track->thumbLeft() + bar.thumbWidth;
            QVERIFY2(end <= bar.width, qPrintable(QString::number(end)));
            QCOMPARE(end > bar.width - 2, bar.filled);
        }
        session()->framePlayed(frames / 2);
        for (const Bar &bar : bars) {
            // Half way between the thumb's first place, 10, and its last, width − thumbWidth.
            const double middle = (bar.width + 10 - bar.thumbWidth) / 2;
            if (bar.filled)
                QVERIFY2(std::abs(bar.track->thumbLeft() - middle) <= 2,
                         qPrintable(QString::number(bar.track->thumbLeft())));
        }

        log.clear();
        // Both thumbs are dragged far past their bars' ends.
        player()->thumbPressed(0);
        player()->thumbMoved(1e6);
        player()->thumbReleased();
        app->strip()->thumbPressed(0);
        app->strip()->thumbMoved(1e6);
        app->strip()->thumbReleased();
        const QStringList seeks = engineCalls();
        QCOMPARE(seeks.size(), 2);
        for (const QString &seek : seeks) {
            // Strips "Seek(" and ")" to read the frame.
            const int frame = seek.mid(5).chopped(1).toInt();
            // Each seek lands on or within two strip steps below the last frame.
            QVERIFY2(frame <= frames && frame >= frames - 2 * stripScale, qPrintable(seek));
        }
    }

    // Through the window: the pointer's travel in pixels moves the thumb as far, while
    // frames keep arriving, up to the release.
    void dragTheThumbWithTheMouse() {
        started();
        engine->totalFrames = 9000;
        player()->sizeSeekBars();
        session()->framePlayed(990);
        SeekTrack *track = playerControl<SeekTrack>("seekBar");
        // 990 frames at ten a twip: 10 + 99 = 109.
        QCOMPARE(track->thumbLeft(), 109.0);
        QWindow *handle = player()->window()->windowHandle();
        // Grabs a point inside the thumb.
        const QPoint grab = track->thumb()->mapTo(player()->window(), QPoint(5, 3));
        QTest::mousePress(handle, Qt::LeftButton, {}, grab);
        for (int step = 1; step <= 3; ++step) {
            QTest::mouseMove(handle, grab + QPoint(10 * step, 0));
            // Frames keep arriving during the drag without moving the thumb.
            session()->framePlayed(990 + step);
        }
        QCOMPARE(track->thumb()->mapTo(player()->window(), QPoint(5, 3)), grab + QPoint(30, 0));
        QTest::mouseRelease(handle, Qt::LeftButton, {}, grab + QPoint(30, 0));
        // The expected seek fits 15 twips to a pixel: 109 + 30 × 15 = 559, ten frames each.
        QCOMPARE(engineCalls(), QStringList({"Seek(5590)"}));
    }

    // ----- the skinned window -----

    // Presses and releases travel through the window as the window system sends them.
    void pressedPictures() {
        started("/music/a.mp3");
        dialogAnswer.reset();
        struct Case {
            const char *normal;
            const char *pressed;
            QStringList onPress;
            QStringList onRelease;
        };
        // Play acts on release, the jumps on press, and the pressed picture shows only while the
        // button is held.
        const Case cases[] = {
            {"play", "play-pressed", {}, {"OpenForPlaying(/music/a.mp3)"}},
            {"stop", "stop-pressed", {}, {"Stop"}},
            {"jump-back", "jump-back-pressed", {"Seek(-173)"}, {}},
            {"jump-forward", "jump-forward-pressed", {"Seek(112)"}, {}},
        };
        for (const Case &c : cases) {
            // Both buttons act alike on these pictures.
            for (Qt::MouseButton button : {Qt::LeftButton, Qt::RightButton}) {
                log.clear();
                click(control(c.normal), button, false);
                QVERIFY2(!control(c.normal)->isShown() && control(c.pressed)->isShown(), c.normal);
                QCOMPARE(engineCalls(), c.onPress);
                log.clear();
                // Released away from the press helper, at the control's own centre.
                QTest::mouseRelease(player()->window()->windowHandle(), button, {},
                                    control(c.normal)->geometry().center());
                QVERIFY2(control(c.normal)->isShown() && !control(c.pressed)->isShown(), c.normal);
                QCOMPARE(engineCalls(), c.onRelease);
            }
        }

        // Load restores its picture, then opens the dialog.
        click(control("load"));
        // Load restores its picture before the dialog opens.
        QVERIFY(control("load")->isShown() && !control("load-pressed")->isShown());
        QCOMPARE(dialogFilters.size(), 1);

        // Pause: the release decides which picture stays.
        engine->state = PlayState::Playing;
        click(control("pause"));
        QVERIFY(!control("pause")->isShown() && control("pause-pressed")->isShown());
        log.clear();
        // The second click lands on the pressed picture and calls Pause, and the release shows the
        // normal picture again.
        click(control("pause-pressed"));
        QCOMPARE(engineCalls(), QStringList({"Pause"}));
        QVERIFY(control("pause")->isShown() && !control("pause-pressed")->isShown());

        // Repeat: the press switches, the release repeats the same change.
        click(control("repeat-off"));
        // Each click turns repeat over, showing the other picture.
        QVERIFY(!control("repeat-off")->isShown() && control("repeat-on")->isShown());
        click(control("repeat-on"));
        QVERIFY(control("repeat-off")->isShown() && !control("repeat-on")->isShown());

        // Min hides the player; Close1 ends the program.
        click(control("minimize"));
        // Minimise hides the player and leaves the normal picture.
        QVERIFY(!player()->window()->isVisible());
        QVERIFY(control("minimize")->isShown());
        player()->window()->show();
        click(control("close"));
        // Close ends the program and removes the tray icon.
        QCOMPARE(ends, 1);
        QVERIFY(!notifyIconForTesting(player()->window(), 1));
    }

    void shadeButtonSwitchesToTheStrip() {
        started();
        // Strip mode hides the player and shows the strip on top.
        click(control("strip-mode"));
        QVERIFY(!player()->window()->isVisible());
        QVERIFY(app->strip()->window()->isVisible());
        QVERIFY(app->strip()->window()->windowFlags().testFlag(Qt::WindowStaysOnTopHint));
        player()->normalMode();
        QVERIFY(player()->window()->isVisible());
        QVERIFY(!app->strip()->window()->isVisible());
    }

    // A right press on the skin opens the menu; on a transport button it acts as a left one.
    void rightPressOnTheSurfaceOpensTheMenu() {
        started();
        // A right click on each of these surfaces opens the options menu and nothing else.
        for (const char *surface : {"background", "stripModeArea", "promoArea", "clockMinutes",
                                    "volume-panel", "levelMeter", "volumeBackdrop"}) {
            menus.clear();
            click(player()->control<QWidget>(surface), Qt::RightButton);
            QCOMPARE(menus, QList<QMenu *>({player()->optionsMenu()}));
        }
    }

    void menuItems() {
        started();
        // One string per action: "-" for a separator, else "text|shortcut".
        auto items = [](QMenu *menu) {
            QStringList out;
            for (QAction *a : menu->actions())
                out << (a->isSeparator() ? QStringLiteral("-")
                                         : a->text() + "|" + a->shortcut().toString());
            return out;
        };
        QCOMPARE(player()->optionsMenu()->title(), QStringLiteral("Options"));
        QCOMPARE(items(player()->optionsMenu()), QStringList({"Harbex Studios!|Ctrl+B",
                                                              "-",
                                                              "Mp3 Production Tools...|",
                                                              "-",
                                                              "Play File|Ctrl+L",
                                                              "Playlist Editor|Ctrl+E",
                                                              "Next Track|Ctrl+Right",
                                                              "Previous Track|Ctrl+Left",
                                                              "Repeat List|",
                                                              "Shuffle|",
                                                              "File Info (Tags)|Ctrl+F",
                                                              "-",
                                                              "Windowshade Mode|",
                                                              "Normal Mode|",
                                                              "Minimize to Systray|",
                                                              "-",
                                                              "Preferences|Ctrl+P",
                                                              "-",
                                                              "Online Updates|Ctrl+U",
                                                              "Jorvane's Web Site|Ctrl+W",
                                                              "-",
                                                              "MP3 to WAV Decoder|Shift+F1",
                                                              "WAV to MP3 Hi-Fi Encoder|Shift+F3",
                                                              "-",
                                                              "About|Ctrl+D",
                                                              "-",
                                                              "Exit Mp3 Encoder Utility|",
                                                              "Exit Mp3 Decoder Utility|",
                                                              "-",
                                                              "Exit Jorvane|Ctrl+X"}));
        QCOMPARE(items(player()->toolsMenu()),
                 QStringList({"Mp3 to WAV Decoder|Ctrl+F3", "WAV to Mp3 Hi-Fi Encoder|Ctrl+F4", "-",
                              "Preferences|Ctrl+A"}));

        // Actions are found by object name among the player window's children.
        auto trigger = [this](const char *name) {
            player()->window()->findChild<QAction *>(QString::fromLatin1(name))->trigger();
        };
        trigger("playlistEditor");
        QVERIFY(app->playlistWindow()->window()->isVisible());
        QVERIFY(messages.isEmpty());
        QVERIFY(log.isEmpty());
        // The box of "Online Updates" belongs to the player, which stays on top.
        // The update check answers once the server, here a closed port, fails it.
        quint16 closedPort = 0;
        {
            // A port that was listening a moment ago and is now closed refuses connections, so the
            // check fails fast.
            QTcpServer probe;
            QVERIFY(probe.listen(QHostAddress::LocalHost));
            closedPort = probe.serverPort();
        }
        VersionCheck::setEndpointForTesting({QStringLiteral("127.0.0.1"), closedPort});
        {
            const char *item = "onlineUpdates";
            // The item fires inside whileMessageBoxShows; when a check object exists, the box
            // appears only after it finishes, so the wait allows up to 5 s.
            const ShownMessageBox box = whileMessageBoxShows([&] {
                trigger(item);
                if (auto *check = app->update()->findChild<VersionCheck *>()) {
                    QSignalSpy answered(check, &VersionCheck::finished);
                    QVERIFY(answered.wait(5000));
                }
            });
            QVERIFY2(box.shown, item);
            QCOMPARE(box.owner, player()->window());
            // The box belongs to the player and stays on top.
            QVERIFY(box.onTop);
        }
        // Cleared so later tests use the usual endpoint.
        VersionCheck::setEndpointForTesting({});
        trigger("makerSite");
        trigger("webSite");
        QCOMPARE(urls, QStringList({"http://www.harbex.example/", "http://www.harbex.example/"}));
        trigger("about");
        // About shows the preferences window.
        QVERIFY(app->preferences()->window()->isVisible());

        trigger("minimizeToTray");
        // Minimising to the tray hides the player and shows the strip.
        QVERIFY(!player()->window()->isVisible());
        QVERIFY(app->strip()->window()->isVisible());
        trigger("normalMode");
        QVERIFY(player()->window()->isVisible());
        QVERIFY(!app->strip()->window()->isVisible());
        trigger("stripMode");
        QVERIFY(!player()->window()->isVisible());
        QVERIFY(app->strip()->window()->isVisible());
        trigger("exit");
        QCOMPARE(ends, 1);
    }

    void promoDoubleClickOpensThePromotionalPage() {
        started();
        const QPoint at = control<QWidget>("promoArea")->geometry().center();
        QTest::mouseDClick(player()->window()->windowHandle(), Qt::LeftButton, {}, at);
        QCOMPARE(urls, QStringList({"http://www.harbex.example/jorvane/"}));
    }

    void toolsAnimation() {
        started();
        std::array<SkinPicture *, 7> tools;
        for (int i = 0; i < 7; ++i)
            tools[i] = control(QStringLiteral("tools-%1").arg(i + 1).toLatin1());
        auto shown = [&] {
            QString s;
            for (SkinPicture *t : tools)
                s += t->isShown() ? '1' : '0';
            return s;
        };
        // One frame shows at a time, the first when idle.
        QCOMPARE(shown(), QStringLiteral("1000000"));
        QCOMPARE(playerControl<QTimer>("toolsAnimationTimer")->interval(), 75);
        // Hovering the button starts the animation.
        QTest::mouseMove(player()->window()->windowHandle(), tools[0]->geometry().center());
        QVERIFY(playerControl<QTimer>("toolsAnimationTimer")->isActive());
        player()->animateTools();
        QCOMPARE(shown(), QStringLiteral("0100000"));
        for (int i = 0; i < 5; ++i)
            player()->animateTools();
        QCOMPARE(shown(), QStringLiteral("0000001"));
        player()->animateTools();
        // After the seventh frame the cycle wraps to the first.
        QCOMPARE(shown(), QStringLiteral("1000000"));
        // Two more steps reach the third frame, 0010000.
        player()->animateTools();
        player()->animateTools();

        // The ring around the button stops it and shows the first frame over the picture it left.
        QTest::mouseMove(player()->window()->windowHandle(),
                         control<QWidget>("toolsRingEdge1")->geometry().center());
        QVERIFY(!playerControl<QTimer>("toolsAnimationTimer")->isActive());
        // The first frame shows over the third, which stays: 1010000.
        QCOMPARE(shown(), QStringLiteral("1010000"));

        // A release and the click after it each open the tools submenu.
        playerControl<QTimer>("toolsAnimationTimer")->start();
        click(tools[0]);
        // The click stops the animation.
        QVERIFY(!playerControl<QTimer>("toolsAnimationTimer")->isActive());
        QCOMPARE(menus, QList<QMenu *>({player()->toolsMenu(), player()->toolsMenu()}));
        menus.clear();
        click(control("tools-menu"));
        QCOMPARE(menus, QList<QMenu *>({player()->toolsMenu()}));
    }

    // Without a notification area the player keeps a taskbar entry, and both ways to the
    // tray minimise it there instead of hiding it where nothing leads back.
    void withoutANotificationAreaThePlayerMinimisesToTheTaskbar() {
        // No notification area only while starting.
        notificationArea = false;
        started();
        notificationArea = true;
        QWidget *window = player()->window();
        // Without Qt::Tool the window keeps its taskbar entry.
        QVERIFY(!window->windowFlags().testFlag(Qt::Tool));
        QVERIFY(window->windowFlags().testFlag(Qt::FramelessWindowHint));

        click(control("minimize"));
        QVERIFY(window->isVisible());
        // Minimise now leaves the window visible and minimised.
        QVERIFY(window->isMinimized());
        player()->normalMode();
        QVERIFY(!window->isMinimized());

        window->findChild<QAction *>("minimizeToTray")->trigger();
        QVERIFY(window->isVisible());
        QVERIFY(window->isMinimized());
        // Minimising to the tray also minimises instead, and shows no strip.
        QVERIFY(!app->strip()->window()->isVisible());
        player()->bringToFront();
        QVERIFY(window->isVisible() && !window->isMinimized());
    }

    // Screen readers and test tools find the picture buttons by their tooltips.
    void pictureButtonsCarryAccessibleNames() {
        started();
        QStringList names;
        // Collects the name of every node in the accessible tree.
        std::function<void(QAccessibleInterface *)> walk = [&](QAccessibleInterface *node) {
            names << node->text(QAccessible::Name);
            for (int i = 0; i < node->childCount(); ++i)
                walk(node->child(i));
        };
        walk(QAccessible::queryAccessibleInterface(player()->window()));
        for (const char *name :
             {"Play", "Stop", "Pause/UnPause", "Load File", "Back Track", "Forward Track",
              "Exit Jorvane", "Minimize Jorvane", "Increase Volume Level 5%"})
            QVERIFY2(names.contains(QLatin1String(name)), name);

        for (SkinPicture *picture : player()->window()->findChildren<SkinPicture *>()) {
            // Name and description both equal the tooltip.
            QCOMPARE(picture->accessibleName(), picture->toolTip());
            QCOMPARE(picture->accessibleDescription(), picture->toolTip());
        }
        SkinPicture *play = control("play");
        play->setToolTip(QStringLiteral("Start"));
        // A later tooltip change shows at once in the accessible name.
        QCOMPARE(QAccessible::queryAccessibleInterface(play)->text(QAccessible::Name),
                 QStringLiteral("Start"));
    }

    void trayIconMessages() {
        started();
        player()->minimizeToTray();
        QVERIFY(!player()->window()->isVisible());
        QSystemTrayIcon *icon = notifyIconForTesting(player()->window(), 1);
        QVERIFY(icon);

        emit icon->activated(QSystemTrayIcon::Trigger);
        // A single click waits before opening the menu, which then appears.
        QVERIFY(menus.isEmpty());
        QTRY_COMPARE(menus, QList<QMenu *>({player()->optionsMenu()}));

        menus.clear();
        emit icon->activated(QSystemTrayIcon::Trigger);
        emit icon->activated(QSystemTrayIcon::DoubleClick);
        // A double click restores the player and cancels the pending single-click menu, which
        // stays absent after the double-click interval.
        QVERIFY(player()->window()->isVisible());
        QCOMPARE(player()->window()->windowState(), Qt::WindowNoState);
        QTest::qWait(QApplication::doubleClickInterval() + 50);
        QVERIFY(menus.isEmpty());

        // The right button opens the same menu at once, as desktops put it there.
        emit icon->activated(QSystemTrayIcon::Context);
        // The context click opens the menu with no wait.
        QCOMPARE(menus, QList<QMenu *>({player()->optionsMenu()}));

        // Other mouse messages on the icon do nothing.
        menus.clear();
        // A middle button release on icon 1 is not handled.
        NotifyIconEvent other(WM_MOUSEMOVE, 1, WM_MBUTTONUP);
        QCoreApplication::sendEvent(player()->window(), &other);
        QVERIFY(menus.isEmpty());
    }

private:
    // The counterpart of textColor: sets the palette role that labels draw their text in.
    static void setTextColorOf(QWidget *w, const QColor &color) {
        QPalette p = w->palette();
        p.setColor(QPalette::WindowText, color);
        w->setPalette(p);
    }
};

JORVANE_TEST_MAIN(TestPlayer)
#include "test_player.moc"
