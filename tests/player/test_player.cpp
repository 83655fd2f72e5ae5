#include "app/Jorvane.h"
#include "player/LevelMeterBox.h"
#include "player/PlayerWindow.h"
#include "platform/CommonDialog.h"
#include "platform/MessageBox.h"
#include "platform/NotifyIcon.h"
#include "platform/SeekTrack.h"
#include "platform/SingleInstance.h"
#include "platform/SkinLabel.h"
#include "platform/SkinPicture.h"
#include "platform/WindowServices.h"
#include "settings/General.h"
#include "settings/PreferencesWindow.h"
#include "strip/StripWindow.h"
#include "tests/support/MessageBoxProbe.h"
#include "tests/support/ProgramFixture.h"
#include "tests/support/TestEnvironment.h"
#include "tools/PropertiesWindow.h"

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
#include <QSignalSpy>
#include <QSystemTrayIcon>
#include <QTemporaryDir>
#include <QTimer>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

namespace {
const QString Machine = QStringLiteral("HKEY_LOCAL_MACHINE");

QColor textColor(QWidget *w) {
    return w->palette().color(QPalette::WindowText);
}
} // namespace

class TestPlayer : public QObject, ProgramFixture {
    Q_OBJECT

    QStringList urls;
    QStringList messages;
    QStringList dialogFilters;

    PlayerWindow *player() { return app->player(); }
    template <typename T = SkinPicture> T *control(const char *name) {
        return player()->control<T>(QString::fromLatin1(name));
    }

    // A fresh program with a recording engine; the player is not loaded yet.
    void make(const QString &commandLine = QString()) {
        makeProgram(commandLine);
        player()->setMenuPopperForTesting([this](QMenu *menu, QPoint) { menus << menu; });
    }

    // A complete start-up with the strip made (its load step reads the engine's state),
    // the log cleared after it.
    void started(const QString &commandLine = QString()) {
        make(commandLine);
        app->start();
        QVERIFY(!app->isEnding());
        app->shade()->window();
        log.clear();
    }

    // Press and release through the window, as the window system delivers them.
    void click(QWidget *target, Qt::MouseButton button = Qt::LeftButton, bool release = true) {
        QWindow *handle = player()->window()->windowHandle();
        const QPoint at = target->mapTo(player()->window(), target->rect().center());
        QTest::mousePress(handle, button, {}, at);
        if (release)
            QTest::mouseRelease(handle, button, {}, at);
    }

private slots:
    void initTestCase() {
        Jorvane::setTerminatorForTesting([this] { ++ends; });
        setUrlOpenerForTesting([this](const QString &url) { urls << url; });
        setMessageBoxHook([this](const QString &text, const QString &) { messages << text; });
        CommonDialog::setScriptForTesting([this](const CommonDialog &dialog, CommonDialog::Mode) {
            dialogFilters << dialog.filter();
            return dialogAnswer;
        });
    }

    void init() {
        clearStore();
        setMixerAvailable(true);
        ends = 0;
        menus.clear();
        urls.clear();
        messages.clear();
        dialogFilters.clear();
        dialogAnswer.reset();
    }

    void cleanup() { app.reset(); }

    // ----- start-up -----

    void firstRunWithEmptyStore() {
        QStringList calls;
        make();
        player()->PrepareLevelMeter = [&] {
            return calls << "meter", true;
        };
        player()->VersionCheck = [&] {
            return calls << "version", true;
        };
        player()->RegisterMp3Association = [&] {
            return calls << "association", true;
        };
        app->start();

        QCOMPARE(calls, QStringList({"meter", "version", "association"}));
        PreferencesWindow *pref = app->pref();
        QCOMPARE(pref->meterColourList()->currentIndex(), 0);
        QCOMPARE(pref->clockColourList()->currentIndex(), 0);
        QVERIFY(pref->stayOnTopBox()->isChecked() && pref->titleGlowBox()->isChecked() &&
                pref->levelMeterBox()->isChecked());
        QCOMPARE(pref->meterStepField()->text(), QStringLiteral("30"));
        QCOMPARE(textColor(player()->Label3()), QColor(0, 0, 255));
        QCOMPARE(textColor(player()->Label1()), QColor(0, 0, 255));
        QCOMPARE(player()->picPeakVol()->ForeColor(), QColor(0, 255, 0));
        QVERIFY(player()->window()->windowFlags().testFlag(Qt::WindowStaysOnTopHint));
        QVERIFY(player()->window()->isVisible());

        QCOMPARE(player()->txtVersionNumber()->text(), QStringLiteral("45"));
        QCOMPARE(
            RegGetString("HKEY_CURRENT_USER\\Software\\Jorvane 2000\\Startup", "Version").toText(),
            QStringLiteral("45"));
        QCOMPARE(player()->Mp3Load()->text(), QString());
        QVERIFY(!player()->Timer1()->isActive());

        // The lights follow the engine's state before the volume is set.
        QCOMPARE(log, QStringList({"State", "SetVolume(100,100)"}));
        QVERIFY(!player()->StatusPlay()->isShown());
        QVERIFY(player()->StatusStop()->isShown());
        QVERIFY(notifyIconForTesting(player()->window(), 1));
        QCOMPARE(notifyIconForTesting(player()->window(), 1)->toolTip(),
                 QStringLiteral("Jorvane for Windows!"));
        for (int i = 1; i <= 20; ++i)
            QVERIFY(player()->v(i)->isShown());
        QCOMPARE(player()->Text10()->text(), QStringLiteral("100"));
        QCOMPARE(player()->Text11()->text(), QStringLiteral("100"));
    }

    void storedSettingsReachThePreferences() {
        RegSetString(Machine, "MeterColor", "7");
        RegSetString(Machine, "ClockColor", "8");
        RegSetString(Machine, "Ontop", "0");
        RegSetString(Machine, "Flash", "0");
        RegSetString(Machine, "VU", "1");
        RegSetString(Machine, "UpdateInt", "25");
        started();
        PreferencesWindow *pref = app->pref();
        QCOMPARE(pref->meterColourList()->currentIndex(), 7);
        QCOMPARE(pref->clockColourList()->currentIndex(), 8);
        QVERIFY(!pref->stayOnTopBox()->isChecked());
        QVERIFY(!pref->titleGlowBox()->isChecked());
        QVERIFY(pref->levelMeterBox()->isChecked());
        QCOMPARE(pref->meterStepField()->text(), QStringLiteral("25"));
        QCOMPARE(textColor(player()->Label4()), QColor(0xC0, 0xC0, 0xC0));
        QCOMPARE(player()->picPeakVol()->ForeColor(), QColor(255, 255, 255));
        QVERIFY(!player()->window()->windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    }

    // The first read that fails leaves it and every later control at the loaded values.
    void failedReadsStopTheLoading_data() {
        QTest::addColumn<QString>("missing");
        QTest::addColumn<QString>("badText");
        QTest::addColumn<int>("clockIndex");
        QTest::addColumn<QString>("interval");
        QTest::newRow("no MeterColor") << "MeterColor"
                                       << "" << 0 << "30";
        QTest::newRow("no UpdateInt") << "UpdateInt"
                                      << "" << 3 << "Error";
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
        const QStringList names = {"MeterColor", "ClockColor", "OnTop", "Flash", "VU", "UpdateInt"};
        const QStringList values = {"2", "3", "0", "0", "0", "40"};
        for (int i = 0; i < names.size(); ++i) {
            if (names[i] != missing)
                RegSetString(Machine, names[i], i == 0 && !badText.isEmpty() ? badText : values[i]);
        }
        started();
        QCOMPARE(app->pref()->clockColourList()->currentIndex(), clockIndex);
        QCOMPARE(app->pref()->meterStepField()->text(), interval);
        QCOMPARE(app->pref()->stayOnTopBox()->isChecked(), clockIndex == 0);
        // Start-up goes on with the colours and the rest of its steps.
        QCOMPARE(player()->Text10()->text(), QStringLiteral("100"));
    }

    void commandLine_data() {
        QTest::addColumn<QString>("commandLine");
        QTest::addColumn<QString>("path");
        QTest::newRow("quoted path with blanks") << "\"/music/My Song.mp3\""
                                                 << "/music/My Song.mp3";
        QTest::newRow("plain path") << "/music/a.mp3"
                                    << "/music/a.mp3";
        QTest::newRow("empty") << ""
                               << "";
        QTest::newRow("quotes only") << "\"\""
                                     << "";
        // $DIR is a folder holding the files "say \"hi\".mp3" and "x.mp3".
        QTest::newRow("existing file named with quotes") << "$DIR/say \"hi\".mp3"
                                                         << "$DIR/say \"hi\".mp3";
        QTest::newRow("existing file quoted as a whole") << "\"$DIR/x.mp3\""
                                                         << "$DIR/x.mp3";
    }
    void commandLine() {
        QFETCH(QString, commandLine);
        QFETCH(QString, path);
        QTemporaryDir dir;
        for (const char *name : {"say \"hi\".mp3", "x.mp3"}) {
            QFile file(dir.filePath(QString::fromUtf8(name)));
            QVERIFY(file.open(QIODevice::WriteOnly));
        }
        commandLine.replace(QStringLiteral("$DIR"), dir.path());
        path.replace(QStringLiteral("$DIR"), dir.path());
        make(commandLine);
        app->start();
        QCOMPARE(player()->Mp3Load()->text(), path);
        QCOMPARE(player()->Timer1()->isActive(), !path.isEmpty());
        QCOMPARE(app->shade()->isLoaded(), !path.isEmpty());
        if (!path.isEmpty()) {
            QVERIFY(app->shade()->Timer1()->isActive());
            QVERIFY(!app->shade()->window()->isVisible());
            QCOMPARE(player()->Timer1()->interval(), 1000);
        }
    }

    // Without a mixer the player shows with its colours and nothing after the mixer step.
    void noMixer() {
        RegSetString(Machine, "MeterColor", "2");
        RegSetString(Machine, "ClockColor", "2");
        setMixerAvailable(false);
        QStringList calls;
        make("/music/a.mp3");
        player()->PrepareLevelMeter = [&] {
            return calls << "meter", true;
        };
        app->start();
        QVERIFY(calls.isEmpty());
        QVERIFY(player()->window()->isVisible());
        QCOMPARE(textColor(player()->Label3()), QColor(255, 0, 0));
        QCOMPARE(player()->picPeakVol()->ForeColor(), QColor(255, 0, 0));
        QCOMPARE(player()->Mp3Load()->text(), QStringLiteral("Mp3Load"));
        QCOMPARE(player()->txtVersionNumber()->text(), QStringLiteral("txtVersionNumber"));
        QVERIFY(!player()->Timer1()->isActive());
        QVERIFY(!notifyIconForTesting(player()->window(), 1));
        QVERIFY(log.isEmpty());
        QVERIFY(player()->StatusPlay()->isShown() && player()->StatusStop()->isShown());
        QVERIFY(!player()->v(1)->isShown());
        QCOMPARE(player()->Text10()->text(), QStringLiteral("Text10"));
        QVERIFY(!player()->window()->windowFlags().testFlag(Qt::WindowStaysOnTopHint));

        // Play then opens the dialog; a choice plays one second later.
        dialogAnswer = QStringLiteral("/music/b.mp3");
        app->shade()->window();
        log.clear();
        player()->Play();
        QCOMPARE(dialogFilters.size(), 1);
        QCOMPARE(player()->Mp3Load()->text(), *dialogAnswer);
        QCOMPARE(log, QStringList({"Stop"}));
        QVERIFY(player()->Timer1()->isActive());
    }

    // A failing step after the colours runs the sequence again from the colours; a second
    // failure ends it.
    void recoveryPointResumesAtTheColours() {
        QStringList calls;
        make();
        int failures = 1;
        player()->PrepareLevelMeter = [&] {
            return calls << "meter", true;
        };
        player()->RegisterMp3Association = [&] {
            calls << "association";
            return failures-- <= 0;
        };
        app->start();
        QCOMPARE(calls, QStringList({"meter", "association", "meter", "association"}));
        QCOMPARE(log.count("SetVolume(100,100)"), 1);

        calls.clear();
        make();
        player()->PrepareLevelMeter = [&] {
            return calls << "meter", true;
        };
        player()->VersionCheck = [&] {
            return false;
        };
        app->start();
        QCOMPARE(calls, QStringList({"meter", "meter"}));
        QVERIFY(!notifyIconForTesting(player()->window(), 1));
        QVERIFY(player()->window()->isVisible());
    }

    void secondInstanceActivatesTheFirstAndEnds() {
        SingleInstance running(Jorvane::title());
        QVERIFY(running.listen());
        QSignalSpy activated(&running, &SingleInstance::activationRequested);
        make("/music/a.mp3");
        app->start();
        QCOMPARE(ends, 1);
        QVERIFY(app->isEnding());
        QVERIFY(!player()->window()->isVisible());
        QCOMPARE(player()->window()->windowTitle(), QStringLiteral("#$#"));
        QVERIFY(!notifyIconForTesting(player()->window(), 1));
        QVERIFY(!log.contains("SetVolume(100,100)"));
        QVERIFY(activated.wait(2000));
    }

    // A socket left behind by a crashed player does not stop the next one; the new socket
    // is for its owner only.
    void staleSocketIsReplaced() {
        const QString path = SingleInstance(Jorvane::title()).socketPath();
        const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        qstrncpy(address.sun_path, QFile::encodeName(path).constData(), sizeof address.sun_path);
        QCOMPARE(::bind(fd, reinterpret_cast<sockaddr *>(&address), sizeof address), 0);
        ::close(fd);
        QVERIFY(QFileInfo::exists(path));

        started();
        QCOMPARE(ends, 0);
        const QFileInfo socket(path);
        QVERIFY(socket.exists());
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
        const QString folder = qEnvironmentVariable("XDG_RUNTIME_DIR") + "/handed";
        QDir().mkpath(folder);
        QFile(folder + "/my song.mp3").open(QIODevice::WriteOnly);
        SingleInstance running(Jorvane::title());
        QVERIFY(running.listen());
        QSignalSpy handed(&running, &SingleInstance::fileHandedOver);
        const QString before = QDir::currentPath();
        QDir::setCurrent(folder);
        make("\"my song.mp3\"");
        app->start();
        QDir::setCurrent(before);
        QCOMPARE(ends, 1);
        QVERIFY(handed.wait(2000));
        QCOMPARE(handed.first().first().toString(), folder + "/my song.mp3");
    }

    // The running player takes a handed-over file as the dialog's choice and comes back out
    // of the notification area or the strip; a start without a file only brings it back.
    void runningPlayerTakesAHandedOverFile() {
        started();
        const QString song = qEnvironmentVariable("XDG_RUNTIME_DIR") + "/handed.mp3";
        QFile(song).open(QIODevice::WriteOnly);
        QWidget *window = player()->window();

        player()->MinimizeToTray();
        QVERIFY(SingleInstance(Jorvane::title()).activateRunning());
        QTRY_VERIFY(window->isVisible());
        QVERIFY(!window->isMinimized());
        QCOMPARE(player()->Mp3Load()->text(), QString());
        QVERIFY(log.isEmpty());

        player()->WindowShadeMode();
        QVERIFY(SingleInstance(Jorvane::title()).activateRunning(song));
        QTRY_COMPARE(player()->Mp3Load()->text(), song);
        QVERIFY(window->isVisible());
        QVERIFY(!app->shade()->window()->isVisible());
        QCOMPARE(log, QStringList{"Stop"});
        QVERIFY(player()->Timer1()->isActive());
        player()->OpenAndPlay();
        QCOMPARE(log.mid(1, 2), QStringList({"OpenFile(" + song + ",)", "Play"}));
    }

    // What is no existing file is not taken, whatever a peer writes on the socket.
    void handOverOfWhatIsNoFile() {
        started();
        const QString path = SingleInstance(Jorvane::title()).socketPath();
        const QByteArray requests[] = {
            "open /no/such/file.mp3\n",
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
            QTest::qWait(50);
        }
        QCOMPARE(player()->Mp3Load()->text(), QString());
        QVERIFY(log.isEmpty());
        QVERIFY(!player()->Timer1()->isActive());
    }

    void exitProgramRemovesTheIconAndEnds() {
        started();
        QVERIFY(notifyIconForTesting(player()->window(), 1));
        player()->ExitProgram();
        QVERIFY(!notifyIconForTesting(player()->window(), 1));
        QCOMPARE(ends, 1);
        QVERIFY(!player()->window()->isVisible());
        QVERIFY(log.isEmpty());
    }

    // ----- transport -----

    // With no file chosen Play asks for one: a choice stops the engine and arms the step,
    // a cancel changes nothing.
    void playWithoutAFileAsksForOne() {
        started();
        player()->Play();
        QCOMPARE(dialogFilters, QStringList({"MP3 Files|*.mp3|ALL Files|*.*"}));
        QVERIFY(log.isEmpty());
        QVERIFY(!player()->Timer1()->isActive());
        QVERIFY(!player()->Timer2()->isActive());

        dialogAnswer = QStringLiteral("/music/new.mp3");
        player()->Play();
        QCOMPARE(log, QStringList({"Stop"}));
        QCOMPARE(player()->Mp3Load()->text(), QStringLiteral("/music/new.mp3"));
        QVERIFY(player()->Timer1()->isActive());
        QVERIFY(player()->Timer2()->isActive());
        QVERIFY(app->shade()->Timer1()->isActive());
        log.clear();
        player()->OpenAndPlay();
        QCOMPARE(log.mid(0, 2), QStringList({"OpenFile(/music/new.mp3,)", "Play"}));
    }

    // Play starts the file at once; the step it arms does the rest of its work but leaves
    // the sound going, unless the file is no longer playing or paused by then.
    void playStartsTheFileOnce_data() {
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
        engine->sampleRate = 44;
        player()->Play();
        QCOMPARE(log, QStringList({"OpenFile(/music/a.mp3,)", "Play"}));
        engine->state = short(stateAtTheStep);
        log.clear();
        player()->OpenAndPlay();
        QCOMPARE(log.contains(QStringLiteral("OpenFile(/music/a.mp3,)")), opensAgain);
        QCOMPARE(log.contains(QStringLiteral("Play")), opensAgain);
        QCOMPARE(player()->Label12()->text(), QStringLiteral("44"));
        QVERIFY(!player()->Timer1()->isActive());
        QVERIFY(player()->Timer2()->isActive());

        // The next step, armed by repeat, opens the file again.
        log.clear();
        player()->OpenAndPlay();
        QCOMPARE(log.mid(0, 2), QStringList({"OpenFile(/music/a.mp3,)", "Play"}));
    }

    // A file chosen or stopped after Play is opened by the step as usual.
    void playThenChoiceOrStopOpensAgain() {
        started("/music/a.mp3");
        player()->Play();
        dialogAnswer = QStringLiteral("/music/b.mp3");
        player()->ChooseMp3File();
        log.clear();
        player()->OpenAndPlay();
        QCOMPARE(log.mid(0, 2), QStringList({"OpenFile(/music/b.mp3,)", "Play"}));

        player()->Play();
        player()->Stop();
        player()->Play();
        log.clear();
        player()->OpenAndPlay();
        QVERIFY(!log.contains(QStringLiteral("Play")));
        player()->Play();
        player()->Stop();
        engine->state = 1;
        log.clear();
        player()->OpenAndPlay();
        QCOMPARE(log.mid(0, 2), QStringList({"OpenFile(/music/b.mp3,)", "Play"}));
    }

    // A file the engine cannot open: nothing plays, the stop lights, no rates, no stream
    // kind, a clock at zero, and a message naming the file and the engine's reason.
    void unplayableFile() {
        started("/music/a.mp3");
        engine->sampleRate = 44;
        engine->bitrate = 128;
        player()->OpenAndPlay();
        player()->FramePlayed(5000);
        QVERIFY(player()->StereoON()->isShown());

        engine->openError = QStringLiteral("The file \u201C/music/b.mp3\u201D is empty.");
        engine->sampleRate = -1;
        engine->bitrate = -1;
        player()->Mp3Load()->setText(QStringLiteral("/music/b.mp3"));
        player()->Timer1()->start();
        app->shade()->Timer1()->start();
        log.clear();
        player()->OpenAndPlay();
        QCOMPARE(messages, QStringList({QStringLiteral("The file \u201C/music/b.mp3\u201D cannot "
                                                       "be played.\n\nThe file \u201C/music/"
                                                       "b.mp3\u201D is empty.")}));
        QVERIFY(!log.contains(QStringLiteral("Play")));
        QCOMPARE(engine->state, short(2));
        QVERIFY(!player()->StatusPlay()->isShown() && player()->StatusStop()->isShown());
        QVERIFY(!app->shade()->StatusPlay()->isShown() && app->shade()->StatusStop()->isShown());
        QCOMPARE(player()->Label12()->text(), QString());
        QCOMPARE(player()->Label13()->text(), QString());
        QVERIFY(!player()->StereoON()->isShown() && !player()->MonoON()->isShown());
        QCOMPARE(player()->Label3()->text() + ":" + player()->Label4()->text(),
                 QStringLiteral("00:00"));
        QCOMPARE(app->shade()->Label4()->text(), QStringLiteral("00"));
        QCOMPARE(player()->Picture10()->thumbLeft(), 0.0);
        QVERIFY(!player()->Timer1()->isActive());
        QVERIFY(!app->shade()->Timer1()->isActive());
        QVERIFY(!player()->Timer6()->isActive());

        // The message box is the player's.
        const ShownMessageBox box = whileMessageBoxShows([this] { player()->OpenAndPlay(); });
        QVERIFY(box.shown);
        QCOMPARE(box.owner, player()->window());
        QCOMPARE(box.title, applicationTitle());
    }

    // The skin under the stereo and mono pictures is blank (each row one colour of the
    // display's gradient), so a lit MONO shows no trace of STEREO.
    void streamKindPlaceIsBlankBeneath() {
        started();
        const QRect place = player()->StereoON()->geometry().united(player()->MonoON()->geometry());
        const QImage beneath = control("Image1")->grab(place).toImage();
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
        player()->OpenAndPlay();
        engine->title = QStringLiteral("Second");
        engine->totalLength = 200;
        player()->Mp3Load()->setText(QStringLiteral("/music/b.mp3"));
        player()->OpenAndPlay();
        PropertiesWindow *tags = app->tags();
        tags->Show();
        QCOMPARE(tags->Path()->text(), QStringLiteral("/music/b.mp3"));
        QCOMPARE(tags->window()->findChild<QLineEdit *>(QStringLiteral("Song"))->text(),
                 QStringLiteral("Second"));
        QCOMPARE(tags->window()->findChild<QLabel *>(QStringLiteral("Label4"))->text(),
                 QStringLiteral("200"));
    }

    void chooseMp3File() {
        started();
        dialogAnswer.reset();
        player()->ChooseMp3File();
        QCOMPARE(dialogFilters, QStringList({"MP3 Files|*.mp3|ALL Files|*.*"}));
        QVERIFY(log.isEmpty());
        QVERIFY(!player()->Timer1()->isActive());
        QCOMPARE(player()->Mp3Load()->text(), QString());

        dialogAnswer = QStringLiteral("/music/new.mp3");
        player()->ChooseMp3File();
        QCOMPARE(player()->Mp3Load()->text(), QStringLiteral("/music/new.mp3"));
        QCOMPARE(log, QStringList({"Stop"}));
        QVERIFY(player()->Timer1()->isActive());
        QVERIFY(!app->shade()->isLoaded() || !app->shade()->Timer1()->isActive());
    }

    void openAndPlay_data() {
        QTest::addColumn<int>("levelValue");
        QTest::addColumn<bool>("flash");
        QTest::addColumn<bool>("vu");
        QTest::newRow("silent level, glow and meter") << 0 << true << true;
        QTest::newRow("level kept, neither") << 35 << false << false;
    }
    void openAndPlay() {
        QFETCH(int, levelValue);
        QFETCH(bool, flash);
        QFETCH(bool, vu);
        started("/music/a.mp3");
        app->pref()->titleGlowBox()->setChecked(flash);
        app->pref()->levelMeterBox()->setChecked(vu);
        player()->LevelValue = levelValue;
        engine->totalFrames = 9000;
        player()->Picture10()->setThumbLeft(500);
        player()->OpenAndPlay();

        QStringList expected = {"OpenFile(/music/a.mp3,)", "Play", "State", "State"};
        if (levelValue == 0)
            expected << "SetVolume(100,100)";
        QCOMPARE(log, expected);
        QVERIFY(player()->StatusPlay()->isShown() && !player()->StatusStop()->isShown());
        QVERIFY(app->shade()->StatusPlay()->isShown());
        QCOMPARE(player()->Picture10()->thumbLeft(), 0.0);
        QCOMPARE(player()->Picture10()->thumbTop(), 10.0);
        QCOMPARE(player()->Picture10()->widthTwips(), 1200.0);
        QCOMPARE(player()->Picture10()->line1X2(), 1200.0);
        QCOMPARE(app->shade()->Picture10()->widthTwips(), 405.0);
        QCOMPARE(app->shade()->Picture10()->line1X2(), 405.0);
        QVERIFY(!player()->Timer1()->isActive());
        QVERIFY(!app->shade()->Timer1()->isActive());
        QVERIFY(player()->Timer2()->isActive());
        QCOMPARE(player()->Timer5()->isActive(), flash);
        QCOMPARE(player()->Timer6()->isActive(), vu);
    }

    // Pause keeps its pressed picture while the engine reports paused.
    void pauseAndResume() {
        started();
        engine->state = 1;
        player()->Pause();
        QCOMPARE(log, QStringList({"Pause", "State", "State"}));
        QVERIFY(control("PauseSel")->isShown() && !control("Pause")->isShown());
        QVERIFY(!player()->StatusPlay()->isShown() && player()->StatusStop()->isShown());

        // Resuming shows Pause again and the play light.
        log.clear();
        player()->ResumeFromPausePicture();
        QCOMPARE(log, QStringList({"State", "Pause", "State"}));
        QCOMPARE(engine->state, short(1));
        QVERIFY(control("Pause")->isShown() && !control("PauseSel")->isShown());
        QVERIFY(player()->StatusPlay()->isShown() && !player()->StatusStop()->isShown());

        log.clear();
        player()->ResumeFromPausePicture();
        QCOMPARE(log, QStringList({"State"}));
        QVERIFY(control("Pause")->isShown());

        // With nothing open an engine that reports 0 keeps the pressed picture.
        engine->state = 2;
        engine->stateAfterIdlePause = 0;
        player()->Pause();
        QVERIFY(control("PauseSel")->isShown() && !control("Pause")->isShown());
        engine->state = 2;
        engine->stateAfterIdlePause = 2;
        player()->Pause();
        QVERIFY(control("Pause")->isShown() && !control("PauseSel")->isShown());
    }

    void stop_data() {
        QTest::addColumn<bool>("flash");
        QTest::newRow("glow on") << true;
        QTest::newRow("glow off") << false;
    }
    void stop() {
        QFETCH(bool, flash);
        started("/music/a.mp3");
        app->pref()->titleGlowBox()->setChecked(flash);
        player()->Timer6()->start();
        setTextColorOf(player()->Label5(), QColor(255, 192, 192));
        engine->state = 1;
        player()->Stop();
        QCOMPARE(log, QStringList({"Stop", "State", "Stop"}));
        QVERIFY(!player()->Timer1()->isActive());
        QVERIFY(!app->shade()->Timer1()->isActive());
        QVERIFY(!player()->Timer6()->isActive());
        QCOMPARE(player()->Timer5()->isActive(), flash);
        QCOMPARE(textColor(player()->Label5()), QColor(255, 0, 0));
        QVERIFY(player()->StatusStop()->isShown() && !player()->StatusPlay()->isShown());
    }

    void jumpsFromTheLastFramePlayed() {
        started();
        player()->JumpBack();
        player()->JumpForward();
        player()->FramePlayed(1000);
        player()->JumpBack();
        player()->JumpForward();
        QCOMPARE(log, QStringList({"Seek(-173)", "Seek(112)", "Seek(825)", "Seek(1110)"}));
    }

    void endOfFile_data() {
        QTest::addColumn<bool>("repeat");
        QTest::newRow("repeat off") << false;
        QTest::newRow("repeat on") << true;
    }
    void endOfFile() {
        QFETCH(bool, repeat);
        started("/music/a.mp3");
        player()->OpenAndPlay();
        if (repeat)
            click(control("Rep"));
        log.clear();
        engine->PlayEnded();
        QCOMPARE(log, repeat ? QStringList() : QStringList({"Stop"}));
        QVERIFY(!player()->StatusPlay()->isShown() && player()->StatusStop()->isShown());
        QVERIFY(!app->shade()->StatusPlay()->isShown() && app->shade()->StatusStop()->isShown());
        QCOMPARE(player()->Timer1()->isActive(), repeat);
        QCOMPARE(app->shade()->Timer1()->isActive(), repeat);
        QVERIFY(!player()->Timer6()->isActive());
    }

    // ----- clock and seek bar -----

    void clock_data() {
        QTest::addColumn<float>("frameMs");
        QTest::addColumn<int>("frame");
        QTest::addColumn<QString>("minutes");
        QTest::addColumn<QString>("seconds");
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
        player()->FramePlayed(frame);
        QCOMPARE(player()->Label2()->text(), QString::number(frame));
        QCOMPARE(player()->Label3()->text(), minutes);
        QCOMPARE(player()->Label4()->text(), seconds);
        QCOMPARE(app->shade()->Label4()->text(), seconds);
    }

    // The strip takes the minutes as they stand when the seconds change.
    void stripClockFollowsTheSeconds() {
        started();
        engine->frameMs = 10.0f;
        player()->FramePlayed(6000);
        player()->FramePlayed(6100);
        QCOMPARE(app->shade()->Label3()->text(), QStringLiteral("00"));
        QCOMPARE(app->shade()->Label4()->text(), QStringLiteral("00"));
        player()->FramePlayed(6200);
        QCOMPARE(app->shade()->Label3()->text(), QStringLiteral("01"));
        QCOMPARE(app->shade()->Label4()->text(), QStringLiteral("01"));
    }

    void thumbsFollowTheFrame() {
        started();
        player()->FramePlayed(1234);
        QCOMPARE(player()->Picture10()->thumbLeft(), 133.0);
        QCOMPARE(app->shade()->Picture10()->thumbLeft(), 51.0);
    }

    // The thumb stays under the pointer, whatever frames play meanwhile, and the release
    // seeks to where it stands; the strip's thumb goes on following the frames.
    void dragTheThumb() {
        started();
        engine->totalFrames = 9000;
        player()->SizeSeekBars();
        SeekTrack *track = player()->Picture10();
        track->setThumbLeft(100);

        player()->Picture11_MouseDown(150);
        player()->Picture11_MouseMove(300);
        QCOMPARE(track->thumbLeft(), 250.0);
        player()->FramePlayed(5000);
        QCOMPARE(track->thumbLeft(), 250.0);
        QCOMPARE(app->shade()->Picture10()->thumbLeft(), 176.0);
        // A press during the drag starts nothing new.
        player()->Picture11_MouseDown(0);
        player()->Picture11_MouseMove(450);
        QCOMPARE(track->thumbLeft(), 400.0);
        player()->Picture11_MouseMove(1e6);
        QCOMPARE(track->thumbLeft(), 900.0);
        player()->Picture11_MouseUp();
        QCOMPARE(log, QStringList({"Seek(9000)"}));
        player()->FramePlayed(1234);
        QCOMPARE(track->thumbLeft(), 133.0);
        player()->Picture11_MouseDown(0);
        player()->Picture11_MouseMove(-1e6);
        QCOMPARE(track->thumbLeft(), 0.0);
        player()->Picture11_MouseUp();
        QCOMPARE(log.last(), QStringLiteral("Seek(0)"));

        // A click without moving seeks to ten times the thumb's place.
        log.clear();
        player()->FramePlayed(1234);
        player()->Picture11_MouseDown(40);
        player()->Picture11_MouseUp();
        QCOMPARE(log, QStringList({"Seek(1330)"}));
        // A move without a press does nothing.
        player()->Picture11_MouseMove(500);
        QCOMPARE(track->thumbLeft(), 133.0);
    }

    // Through the window: the pointer's travel in pixels moves the thumb as far, while
    // frames keep arriving, up to the release.
    void dragTheThumbWithTheMouse() {
        started();
        engine->totalFrames = 9000;
        player()->SizeSeekBars();
        player()->FramePlayed(990);
        SeekTrack *track = player()->Picture10();
        QCOMPARE(track->thumbLeft(), 109.0);
        QWindow *handle = player()->window()->windowHandle();
        const QPoint grab = track->Picture11()->mapTo(player()->window(), QPoint(5, 3));
        QTest::mousePress(handle, Qt::LeftButton, {}, grab);
        for (int step = 1; step <= 3; ++step) {
            QTest::mouseMove(handle, grab + QPoint(10 * step, 0));
            player()->FramePlayed(990 + step);
        }
        QCOMPARE(track->Picture11()->mapTo(player()->window(), QPoint(5, 3)), grab + QPoint(30, 0));
        QTest::mouseRelease(handle, Qt::LeftButton, {}, grab + QPoint(30, 0));
        QCOMPARE(log, QStringList({"Seek(5590)"}));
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
        const Case cases[] = {
            {"Play1", "PlaySel", {}, {"OpenFile(/music/a.mp3,)", "Play"}},
            {"Stop1", "StopSel", {}, {"Stop", "State", "Stop"}},
            {"back", "RwdSel", {"Seek(-173)"}, {}},
            {"ffw", "FFWSel", {"Seek(112)"}, {}},
        };
        for (const Case &c : cases) {
            for (Qt::MouseButton button : {Qt::LeftButton, Qt::RightButton}) {
                log.clear();
                click(control(c.normal), button, false);
                QVERIFY2(!control(c.normal)->isShown() && control(c.pressed)->isShown(), c.normal);
                QCOMPARE(log, c.onPress);
                log.clear();
                QTest::mouseRelease(player()->window()->windowHandle(), button, {},
                                    control(c.normal)->geometry().center());
                QVERIFY2(control(c.normal)->isShown() && !control(c.pressed)->isShown(), c.normal);
                QCOMPARE(log, c.onRelease);
            }
        }

        // Load restores its picture, then opens the dialog.
        click(control("Load"));
        QVERIFY(control("Load")->isShown() && !control("LoadSel")->isShown());
        QCOMPARE(dialogFilters.size(), 1);

        // Pause: the release decides which picture stays.
        engine->state = 1;
        click(control("Pause"));
        QVERIFY(!control("Pause")->isShown() && control("PauseSel")->isShown());
        log.clear();
        click(control("PauseSel"));
        QCOMPARE(log, QStringList({"State", "Pause", "State"}));
        QVERIFY(control("Pause")->isShown() && !control("PauseSel")->isShown());

        // Repeat: the press switches, the release repeats the same change.
        click(control("Rep"));
        QVERIFY(!control("Rep")->isShown() && control("repsel")->isShown());
        click(control("repsel"));
        QVERIFY(control("Rep")->isShown() && !control("repsel")->isShown());

        // Min hides the player; Close1 ends the program.
        click(control("Min"));
        QVERIFY(!player()->window()->isVisible());
        QVERIFY(control("Min")->isShown());
        player()->window()->show();
        click(control("Close1"));
        QCOMPARE(ends, 1);
        QVERIFY(!notifyIconForTesting(player()->window(), 1));
    }

    void shadeButtonSwitchesToTheStrip() {
        started();
        click(control("Shade"));
        QVERIFY(!player()->window()->isVisible());
        QVERIFY(app->shade()->window()->isVisible());
        QVERIFY(app->shade()->window()->windowFlags().testFlag(Qt::WindowStaysOnTopHint));
        player()->NormalMode();
        QVERIFY(player()->window()->isVisible());
        QVERIFY(!app->shade()->window()->isVisible());
    }

    // A right press on the skin opens the menu; on a transport button it acts as a left one.
    void rightPressOnTheSurfaceOpensTheMenu() {
        started();
        for (const char *surface :
             {"Image1", "lblShowShade", "lblPromo", "Label3", "VolIM", "picPeakVol", "Label6"}) {
            menus.clear();
            click(player()->control<QWidget>(surface), Qt::RightButton);
            QCOMPARE(menus, QList<QMenu *>({player()->mnuFile()}));
        }
    }

    void menuItems() {
        started();
        auto items = [](QMenu *menu) {
            QStringList out;
            for (QAction *a : menu->actions())
                out << (a->isSeparator() ? QStringLiteral("-")
                                         : a->text() + "|" + a->shortcut().toString());
            return out;
        };
        QCOMPARE(player()->mnuFile()->title(), QStringLiteral("Options"));
        QCOMPARE(items(player()->mnuFile()), QStringList({"Harbex Studios!|Ctrl+B",
                                                          "-",
                                                          "Mp3 Production Tools...|",
                                                          "-",
                                                          "Play File|Ctrl+L",
                                                          "Playlist Editor|Ctrl+E",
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
        QCOMPARE(items(player()->mnuTools2()),
                 QStringList({"Mp3 to WAV Decoder|Ctrl+F3", "WAV to Mp3 Hi-Fi Encoder|Ctrl+F4", "-",
                              "Preferences|Ctrl+A"}));

        auto trigger = [this](const char *name) {
            player()->window()->findChild<QAction *>(QString::fromLatin1(name))->trigger();
        };
        trigger("mnuPlaylist");
        QCOMPARE(messages, QStringList({"Sorry, not yet Implemented!"}));
        QVERIFY(log.isEmpty());
        // Its box, and the one of "Online Updates", belong to the player, which stays on top.
        for (const char *item : {"mnuPlaylist", "mnuUpdate"}) {
            const ShownMessageBox box = whileMessageBoxShows([&] { trigger(item); });
            QVERIFY2(box.shown, item);
            QCOMPARE(box.owner, player()->window());
            QVERIFY(box.onTop);
        }
        trigger("mnuEye");
        trigger("mnuWeb");
        QCOMPARE(urls, QStringList({"http://www.harbex.example/", "http://www.harbex.example/"}));
        trigger("mnuAbout2");
        QVERIFY(app->pref()->window()->isVisible());

        trigger("mnuMin");
        QVERIFY(!player()->window()->isVisible());
        QVERIFY(app->shade()->window()->isVisible());
        trigger("mnuNormal");
        QVERIFY(player()->window()->isVisible());
        QVERIFY(!app->shade()->window()->isVisible());
        trigger("mnuShade");
        QVERIFY(!player()->window()->isVisible());
        QVERIFY(app->shade()->window()->isVisible());
        trigger("mnuExit2");
        QCOMPARE(ends, 1);
    }

    void promoDoubleClickOpensThePromotionalPage() {
        started();
        const QPoint at = control<QWidget>("lblPromo")->geometry().center();
        QTest::mouseDClick(player()->window()->windowHandle(), Qt::LeftButton, {}, at);
        QCOMPARE(urls, QStringList({"http://www.harbex.example/jorvane/"}));
    }

    void toolsAnimation() {
        started();
        std::array<SkinPicture *, 7> tools;
        for (int i = 0; i < 7; ++i)
            tools[i] = control(QStringLiteral("tool%1").arg(i + 1).toLatin1());
        auto shown = [&] {
            QString s;
            for (SkinPicture *t : tools)
                s += t->isShown() ? '1' : '0';
            return s;
        };
        QCOMPARE(shown(), QStringLiteral("1000000"));
        QCOMPARE(player()->Timer4()->interval(), 75);
        QTest::mouseMove(player()->window()->windowHandle(), tools[0]->geometry().center());
        QVERIFY(player()->Timer4()->isActive());
        player()->Timer4_Timer();
        QCOMPARE(shown(), QStringLiteral("0100000"));
        for (int i = 0; i < 5; ++i)
            player()->Timer4_Timer();
        QCOMPARE(shown(), QStringLiteral("0000001"));
        player()->Timer4_Timer();
        QCOMPARE(shown(), QStringLiteral("1000000"));
        player()->Timer4_Timer();
        player()->Timer4_Timer();

        // The ring around the button stops it and shows tool1 over the picture it left.
        QTest::mouseMove(player()->window()->windowHandle(),
                         control<QWidget>("lblOFF1")->geometry().center());
        QVERIFY(!player()->Timer4()->isActive());
        QCOMPARE(shown(), QStringLiteral("1010000"));

        // A release and the click after it each open the tools submenu.
        player()->Timer4()->start();
        click(tools[0]);
        QVERIFY(!player()->Timer4()->isActive());
        QCOMPARE(menus, QList<QMenu *>({player()->mnuTools2(), player()->mnuTools2()}));
        menus.clear();
        click(control("ToolsMnu"));
        QCOMPARE(menus, QList<QMenu *>({player()->mnuTools2()}));
    }

    // Without a notification area the player keeps a taskbar entry, and both ways to the
    // tray minimise it there instead of hiding it where nothing leads back.
    void withoutANotificationAreaThePlayerMinimisesToTheTaskbar() {
        notificationArea = false;
        started();
        notificationArea = true;
        QWidget *window = player()->window();
        QVERIFY(!window->windowFlags().testFlag(Qt::Tool));
        QVERIFY(window->windowFlags().testFlag(Qt::FramelessWindowHint));

        click(control("Min"));
        QVERIFY(window->isVisible());
        QVERIFY(window->isMinimized());
        player()->NormalMode();
        QVERIFY(!window->isMinimized());

        window->findChild<QAction *>("mnuMin")->trigger();
        QVERIFY(window->isVisible());
        QVERIFY(window->isMinimized());
        QVERIFY(!app->shade()->window()->isVisible());
        player()->BringToFront();
        QVERIFY(window->isVisible() && !window->isMinimized());
    }

    // Screen readers and test tools find the picture buttons by their tooltips.
    void pictureButtonsCarryAccessibleNames() {
        started();
        QStringList names;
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
            QCOMPARE(picture->accessibleName(), picture->toolTip());
            QCOMPARE(picture->accessibleDescription(), picture->toolTip());
        }
        SkinPicture *play = control("Play1");
        play->setToolTip(QStringLiteral("Start"));
        QCOMPARE(QAccessible::queryAccessibleInterface(play)->text(QAccessible::Name),
                 QStringLiteral("Start"));
    }

    void trayIconMessages() {
        started();
        player()->MinimizeToTray();
        QVERIFY(!player()->window()->isVisible());
        QSystemTrayIcon *icon = notifyIconForTesting(player()->window(), 1);
        QVERIFY(icon);

        emit icon->activated(QSystemTrayIcon::Trigger);
        QVERIFY(menus.isEmpty());
        QTRY_COMPARE(menus, QList<QMenu *>({player()->mnuFile()}));

        menus.clear();
        emit icon->activated(QSystemTrayIcon::Trigger);
        emit icon->activated(QSystemTrayIcon::DoubleClick);
        QVERIFY(player()->window()->isVisible());
        QCOMPARE(player()->window()->windowState(), Qt::WindowNoState);
        QTest::qWait(QApplication::doubleClickInterval() + 50);
        QVERIFY(menus.isEmpty());

        // Other mouse messages on the icon do nothing.
        NotifyIconEvent other(WM_MOUSEMOVE, 1, WM_RBUTTONUP);
        QCoreApplication::sendEvent(player()->window(), &other);
        QVERIFY(menus.isEmpty());
    }

private:
    static void setTextColorOf(QWidget *w, const QColor &color) {
        QPalette p = w->palette();
        p.setColor(QPalette::WindowText, color);
        w->setPalette(p);
    }
};

JORVANE_TEST_MAIN(TestPlayer)
#include "test_player.moc"
