/*
 * Tests the strip window, the small frameless always-on-top bar shown in place of the player: its
 * controls' designed state, where it is placed when first made, how its buttons drive the engine
 * through or beside the player, its refresher timer, the seek thumb's arithmetic and what the
 * player writes into it. Each test builds a program with a recording engine whose calls land in
 * log, often enters strip mode, and then sends mouse events to the window handle or calls the
 * strip's slots directly. Timers are ticked by invoking their timeout signal, dialogs are answered
 * by a script that returns dialogAnswer, menus are captured instead of popped up, and endings are
 * counted in ends. init resets that shared state before each test, and cleanup destroys the
 * program after it.
 */
#include "app/Jorvane.h"
#include "platform/CommonDialog.h"
#include "platform/NotifyIcon.h"
#include "platform/SeekTrack.h"
#include "platform/SkinLabel.h"
#include "platform/SkinPicture.h"
#include "platform/Twips.h"
#include "player/PlayerWindow.h"
#include "strip/StripWindow.h"
#include "tests/support/ProgramFixture.h"
#include "tests/support/TestEnvironment.h"

#include <QAction>
#include <QFile>
#include <QLineEdit>
#include <QMenu>
#include <QTimer>

namespace {
// Labels and pictures are coloured through the WindowText role, so that role is what the colour
// checks compare.
QColor textColor(QWidget *w) {
    return w->palette().color(QPalette::WindowText);
}

// A tick of a window timer, without waiting for it.
void tick(QTimer *timer) {
    // A direct connection runs every slot connected to timeout before this returns, so a test can
    // see the tick's effect on the next line without an event loop.
    QVERIFY(QMetaObject::invokeMethod(timer, "timeout", Qt::DirectConnection));
}

// Stages the two lights as opposites without touching the engine, so a test can see that an
// operation changes them.
void showLights(SkinPicture *play, SkinPicture *stop, bool playing) {
    play->setShown(playing);
    stop->setShown(!playing);
}
} // namespace

// app, engine, log, ends, menus and dialogAnswer are not declared in this class, so they come from
// ProgramFixture.
class TestStrip : public QObject, ProgramFixture {
    Q_OBJECT

    int dialogs = 0;

    PlayerWindow *player() { return app->player(); }

    // The engine calls since the log was cleared, without the reads of its state, which
    // every view that follows the state makes.
    QStringList engineCalls() const {
        // A copy is filtered, so log itself keeps every entry for later checks such as log.last().
        QStringList result = log;
        result.removeAll(QStringLiteral("State"));
        return result;
    }
    StripWindow *stripWindow() { return app->strip(); }
    // The default type suits the pictures; labels, timers and the track pass their own type.
    template <typename T = SkinPicture> T *strip(const char *name) {
        return stripWindow()->control<T>(QString::fromLatin1(name));
    }
    template <typename T = SkinPicture> T *onPlayer(const char *name) {
        return player()->control<T>(QString::fromLatin1(name));
    }

    // A complete start-up with a recording engine; the log is cleared after it.
    void started(const QString &commandLine = QString()) {
        makeProgram(commandLine);
        // Each right-press menu is appended to menus rather than shown, so the menu tests can
        // compare which menu would open.
        stripWindow()->setMenuPopperForTesting([this](QMenu *menu, QPoint) { menus << menu; });
        app->start();
        QVERIFY(!app->isEnding());
        // Clearing here means each test's engineCalls() holds only what the test itself caused.
        log.clear();
    }

    // The strip shown in place of the player, as the player's Shade button leaves it.
    void inStripMode() {
        player()->stripMode();
        QVERIFY(stripWindow()->window()->isVisible());
        log.clear();
    }

    // Presses and releases go through the strip's window, as the window system sends them.
    static QPoint centreOf(QWidget *target) {
        // QTest sends the events to the top-level QWindow, whose positions are window-relative, so
        // the centre is mapped from the control to its window.
        return target->mapTo(target->window(), target->rect().center());
    }
    void press(QWidget *target, Qt::MouseButton button = Qt::LeftButton) {
        QTest::mousePress(target->window()->windowHandle(), button, {}, centreOf(target));
    }
    void release(QWidget *target, Qt::MouseButton button = Qt::LeftButton) {
        QTest::mouseRelease(target->window()->windowHandle(), button, {}, centreOf(target));
    }
    void click(QWidget *target, Qt::MouseButton button = Qt::LeftButton) {
        press(target, button);
        release(target, button);
    }
    // Where the face shows and no other control lies over it: the product name.
    static constexpr QPoint FacePoint{20, 8};

private slots:
    void initTestCase() {
        // Endings are counted rather than carried out, so closeEndsTheProgram can see the end
        // while the test process goes on.
        Jorvane::setTerminatorForTesting([this] { ++ends; });
        // The script stands in for every common dialog: it counts each opening and answers with
        // dialogAnswer, and a reset answer is read as a cancel.
        CommonDialog::setScriptForTesting([this](const CommonDialog &, CommonDialog::Mode) {
            ++dialogs;
            return dialogAnswer;
        });
    }

    // Runs before each test; the counters, captured menus and the dialog answer would otherwise
    // carry over from the previous test.
    void init() {
        clearStore();
        ends = 0;
        menus.clear();
        dialogs = 0;
        dialogAnswer.reset();
    }

    // Destroying the program after each test lets the next started() build a fresh one.
    void cleanup() { app.reset(); }

    // ----- the window and its controls -----

    void controlsInTheirDesignedState() {
        started();
        QWidget *w = stripWindow()->window();
        // 324 x 17 pixels is the window size expected in pixels rather than twips.
        QCOMPARE(w->size(), QSize(324, 17));
        QVERIFY(w->windowFlags().testFlag(Qt::FramelessWindowHint));
        QVERIFY(w->windowFlags().testFlag(Qt::WindowStaysOnTopHint));
        QCOMPARE(w->palette().color(QPalette::Window), QColor(0xC0, 0xC0, 0xC0));

        struct Control {
            const char *name;
            QRect place;
            const char *tip;
            const char *picture;
            bool shown;
        };
        // Each row gives the expected geometry in twips (converted by twipsRect), tooltip, skin
        // picture name and initial visibility; a pressed picture shares its normal picture's place
        // and starts hidden.
        const Control controls[] = {
            {"background", twipsRect(-40, 0, 4935, 285), "Doube-Click for Normal Mode",
             "strip-background", true},
            {"light-stopped", twipsRect(1080, 110, 195, 90), "Mp3 Status Indicator",
             "light-stopped", true},
            {"light-playing", twipsRect(1080, 110, 195, 90), "Mp3 Status Indicator",
             "light-playing", false},
            {"jump-back", twipsRect(2040, 30, 180, 165), "Back Track", "strip-jump-back", true},
            {"jump-forward", twipsRect(2280, 30, 180, 165), "Forward Track", "strip-jump-forward",
             true},
            {"stop", twipsRect(2520, 30, 180, 165), "Stop!", "strip-stop", true},
            {"play", twipsRect(2760, 15, 195, 180), "Play", "strip-play", true},
            {"pause", twipsRect(3000, 45, 180, 165), "Pause", "strip-pause", true},
            {"load", twipsRect(3240, 0, 255, 195), "Load File", "strip-load", true},
            {"normal-mode", twipsRect(4440, 30, 195, 180), "Go to Window Shade Mode",
             "strip-normal-mode", true},
            {"normal-mode-pressed", twipsRect(4440, 30, 195, 180), "Go to Window Shade Mode",
             "strip-normal-mode-pressed", false},
            {"close", twipsRect(4650, 30, 195, 180), "Exit Jorvane", "strip-close", true},
            {"close-pressed", twipsRect(4650, 30, 195, 180), "Exit Jorvane", "strip-close-pressed",
             false},
        };
        for (const Control &c : controls) {
            SkinPicture *picture = strip(c.name);
            QVERIFY2(picture, c.name);
            QCOMPARE(picture->geometry(), c.place);
            QCOMPARE(picture->toolTip(), QString::fromLatin1(c.tip));
            QCOMPARE(picture->name(), QString::fromLatin1(c.picture));
            // Each picture name must also have a matching SVG in the :/skin resource folder.
            QVERIFY2(QFile::exists(QStringLiteral(":/skin/%1.svg").arg(picture->name())), c.name);
            QCOMPARE(picture->isShown(), c.shown);
        }

        // The face lies under everything, the track over everything, pressed pictures under
        // their normal ones.
        const QList<QWidget *> order = w->findChildren<QWidget *>(Qt::FindDirectChildrenOnly);
        // In Qt, direct children are listed in stacking order from bottom to top, so the first
        // entry is the lowest and the last the highest.
        QCOMPARE(order.first(), strip("background"));
        QCOMPARE(order.last(), strip<QWidget>("seekBar"));
        QVERIFY(order.indexOf(strip("normal-mode-pressed")) < order.indexOf(strip("normal-mode")));
        QVERIFY(order.indexOf(strip("close-pressed")) < order.indexOf(strip("close")));

        SeekTrack *track = stripControl<SeekTrack>("seekBar");
        QCOMPARE(track->geometry(), twipsRect(3500, 50, 765, 135));
        QCOMPARE(track->toolTip(), QStringLiteral("Seekbar Control"));
        // With a line end of 720 the thumb's left edge can travel 45 twips less than the track's
        // 765-twip width, which equals the thumb's 45-twip width.
        QCOMPARE(track->widthTwips(), 765.0);
        QCOMPARE(track->lineEnd(), 720.0);
        QCOMPARE(track->thumb()->objectName(), QStringLiteral("seekThumb"));
        QCOMPARE(track->thumb()->toolTip(), QStringLiteral("Seek Bar Control"));
        QCOMPARE(track->thumb()->geometry(), twipsRect(0, 10, 45, 105));

        for (const char *name : {"clockMinutes", "clockColon", "clockSeconds"}) {
            SkinLabel *label = strip<SkinLabel>(name);
            QCOMPARE(textColor(label), QColor(0xC0, 0xC0, 0xFF));
            QVERIFY(label->font().bold());
        }
        QCOMPARE(strip<SkinLabel>("clockMinutes")->text(), QStringLiteral("00"));
        QCOMPARE(strip<SkinLabel>("clockSeconds")->text(), QStringLiteral("00"));
        QCOMPARE(strip<SkinLabel>("clockColon")->text(), QStringLiteral(":"));
        // The colon is placed at 1600 twips across but only 2 pixels down, so its position is
        // checked as a point rather than a twips rectangle.
        QCOMPARE(strip<SkinLabel>("clockColon")->pos(), QPoint(twipsToPixels(1600), 2));
        QCOMPARE(strip<SkinLabel>("clockSeconds")->geometry(), twipsRect(1680, 45, 225, 195));

        // The refresher fires every 100 ms but stays off until some operation starts it.
        QCOMPARE(stripControl<QTimer>("refreshTimer")->interval(), 100);
        QVERIFY(!stripControl<QTimer>("refreshTimer")->isActive());

        // The clock colour setting colours the player's clock only.
        player()->setClockColor(QColor(0, 255, 0));
        QCOMPARE(textColor(stripControl<SkinLabel>("clockSeconds")), QColor(0xC0, 0xC0, 0xFF));
    }

    // The strip is made at its first use, over the player where the player stands then,
    // and stays there whatever the player does later.
    void loadStepPlacesTheStripOverThePlayer() {
        started();
        // Start-up without a file has not made the strip yet.
        QVERIFY(!stripWindow()->isLoaded());
        player()->window()->move(400, 300);
        // Set before first use, so the lights made at load time already show playing.
        engine->state = PlayState::Playing;
        // Reaching a control is the first use, which makes the strip; the call is made only for
        // that side effect.
        stripControl<QTimer>("refreshTimer");
        // The strip is placed 500 twips right of and 285 twips above the player, at 15 twips a
        // pixel: 400 + 33 = 433 and 300 - 19 = 281.
        QCOMPARE(stripWindow()->window()->pos(), QPoint(400 + 500 / 15, 300 - 285 / 15));
        QVERIFY(!stripWindow()->window()->isVisible());
        // Making the strip reads only the engine's state, which engineCalls() filters out.
        QCOMPARE(engineCalls(), QStringList());
        QVERIFY(stripControl("light-playing")->isShown() &&
                !stripControl("light-stopped")->isShown());

        player()->window()->move(100, 100);
        inStripMode();
        // The player now stands at 100,100, yet the strip keeps the 433,281 it got when it was
        // made.
        QCOMPARE(stripWindow()->window()->pos(), QPoint(433, 281));

        // With a file on the command line start-up makes it, hidden, with its refresher on.
        started(QStringLiteral("/music/a.mp3"));
        QVERIFY(stripWindow()->isLoaded());
        // The same 33 and 19 pixel offsets are added to the player's position at start-up.
        QCOMPARE(stripWindow()->window()->pos(), QPoint(329 + 33, 272 - 19));
        QVERIFY(!stripWindow()->window()->isVisible());
        // With a file on the command line the refresher is running before the strip is ever shown.
        QVERIFY(stripControl<QTimer>("refreshTimer")->isActive());
    }

    // ----- the buttons -----

    // Unlike the player's stop, the strip's leaves the pending open-and-play step, its
    // refresher, the level meter, the glow and the title colour alone; the lights of both
    // windows show the stop.
    void shadeStopTouchesOnlyTheEngineAndTheLights() {
        started(QStringLiteral("/music/a.mp3"));
        inStripMode();
        engine->state = PlayState::Playing;
        // Both windows' lights are staged as playing so the stop's effect on each can be seen.
        showLights(playerControl("light-playing"), playerControl("light-stopped"), true);
        showLights(stripControl("light-playing"), stripControl("light-stopped"), true);
        // Started here so the check below shows that the strip's stop leaves it running.
        playerControl<QTimer>("levelMeterTimer")->start();
        const QColor title = textColor(playerControl<SkinLabel>("titleMarquee"));

        click(strip("stop"));
        QCOMPARE(engineCalls(), QStringList({"Stop"}));
        QVERIFY(!stripControl("light-playing")->isShown() &&
                stripControl("light-stopped")->isShown());
        QVERIFY(!playerControl("light-playing")->isShown() &&
                playerControl("light-stopped")->isShown());
        // openDelay() is the pending open-and-play step that start-up with a file armed.
        QVERIFY(openDelay()->isActive());
        QVERIFY(stripControl<QTimer>("refreshTimer")->isActive());
        QVERIFY(playerControl<QTimer>("levelMeterTimer")->isActive());
        QVERIFY(!playerControl<QTimer>("glowTimer")->isActive());
        QCOMPARE(textColor(playerControl<SkinLabel>("titleMarquee")), title);

        // The file starts anyway when the pending step fires.
        log.clear();
        tick(openDelay());
        // finishOpen completes the engine's open, which lets the step go on to Play.
        engine->finishOpen();
        // Only the first two calls are compared, as more may follow the play.
        QCOMPARE(engineCalls().mid(0, 2), QStringList({"OpenForPlaying(/music/a.mp3)", "Play"}));
    }

    // Unlike the player's pause, the strip's leaves its refresher alone; the player's
    // pictures show the pause as the strip's lights do.
    void shadePauseTogglesAndLeavesTheRefresher() {
        started();
        inStripMode();
        // Started by hand so the check below shows that the pause leaves it on.
        stripControl<QTimer>("refreshTimer")->start();
        engine->state = PlayState::Playing;
        showLights(playerControl("light-playing"), playerControl("light-stopped"), true);

        click(strip("pause"));
        QCOMPARE(engineCalls(), QStringList({"Pause"}));
        QCOMPARE(engine->state, PlayState::Paused);
        QVERIFY(!stripControl("light-playing")->isShown() &&
                stripControl("light-stopped")->isShown());
        QVERIFY(stripControl<QTimer>("refreshTimer")->isActive());
        // The player's pause picture switches to its pressed form, although only the strip's
        // button was clicked.
        QVERIFY(!onPlayer("pause")->isShown() && onPlayer("pause-pressed")->isShown());
        QVERIFY(!playerControl("light-playing")->isShown());

        log.clear();
        // A second pause resumes, with one more Pause call, and the lights return to playing.
        click(strip("pause"));
        QCOMPARE(engineCalls(), QStringList({"Pause"}));
        QVERIFY(stripControl("light-playing")->isShown() &&
                !stripControl("light-stopped")->isShown());
    }

    // Whatever changes the play state (the media controls go through the player's
    // operations, a file ends), the strip's light shows it.
    void lightFollowsEveryChangeOfState_data() {
        QTest::addColumn<QString>("operation");
        QTest::addColumn<bool>("playing");
        QTest::newRow("the player's pause") << "pause" << false;
        QTest::newRow("the player's stop") << "stop" << false;
        QTest::newRow("a file handed over") << "hand over" << false;
        // Only this row reaches playing: handing over a file alone leaves the light on stopped.
        QTest::newRow("the handed-over file opens") << "hand over, open" << true;
    }
    void lightFollowsEveryChangeOfState() {
        QFETCH(QString, operation);
        QFETCH(bool, playing);
        started(QStringLiteral("/music/a.mp3"));
        // Runs the start-up's open-and-play step first, so the light starts out playing.
        runOpenStep();
        inStripMode();
        QVERIFY(stripControl("light-playing")->isShown());

        if (operation == "pause") {
            player()->pause();
        } else if (operation == "stop") {
            player()->stop();
        } else {
            // The hand-over rows pause first and then take the new file.
            player()->pause();
            player()->takeFileChoice(QStringLiteral("/music/b.mp3"));
            if (operation == "hand over, open")
                runOpenStep();
        }
        QCOMPARE(stripControl("light-playing")->isShown(), playing);
        QCOMPARE(stripControl("light-stopped")->isShown(), !playing);
    }

    void playAndLoadGoThroughThePlayer() {
        started(QStringLiteral("/music/a.mp3"));
        inStripMode();
        // Stops all three timers and clears the log, so each part of the test starts from idle and
        // can check which timers it re-arms.
        auto stopTimers = [this] {
            for (QTimer *t : {openDelay(), playerControl<QTimer>("marqueeTimer"),
                              stripControl<QTimer>("refreshTimer")})
                t->stop();
            log.clear();
        };
        stopTimers();
        click(strip("play"));
        engine->finishOpen();
        // Play goes through the player's own play, which re-arms all three timers checked below.
        QCOMPARE(engineCalls(), QStringList({"OpenForPlaying(/music/a.mp3)", "Play"}));
        QVERIFY(openDelay()->isActive());
        QVERIFY(playerControl<QTimer>("marqueeTimer")->isActive());
        QVERIFY(stripControl<QTimer>("refreshTimer")->isActive());

        // A cancelled choice changes nothing; a choice stops the engine and arms the step.
        stopTimers();
        click(strip("load"));
        // dialogAnswer is still reset, so the dialog counts as cancelled.
        QCOMPARE(dialogs, 1);
        QVERIFY(log.isEmpty());
        QVERIFY(!openDelay()->isActive());
        QCOMPARE(session()->currentFile(), QStringLiteral("/music/a.mp3"));
        dialogAnswer = QStringLiteral("/music/b.mp3");
        click(strip("load"));
        QCOMPARE(session()->currentFile(), QStringLiteral("/music/b.mp3"));
        QCOMPARE(engineCalls(), QStringList({"Stop"}));
        QVERIFY(openDelay()->isActive());
        // A chosen file stops the engine but leaves the refresher off.
        QVERIFY(!stripControl<QTimer>("refreshTimer")->isActive());

        // Before start-up took its file, Play asks for one; a cancel arms nothing.
        stopTimers();
        // An empty start-up file makes Play ask for a file, as happens before start-up took one.
        session()->startWith(QString());
        dialogAnswer.reset();
        click(strip("play"));
        // Three openings: the cancelled load, the chosen load and this play.
        QCOMPARE(dialogs, 3);
        QVERIFY(log.isEmpty());
        QVERIFY(!openDelay()->isActive() && !stripControl<QTimer>("refreshTimer")->isActive());
    }

    // The strip's back and forward buttons jump as the player's do, on the press.
    void jumpsOnThePress() {
        started();
        inStripMode();
        press(strip("jump-back"));
        // The press alone seeks, with no release yet; from frame 0 the back jump asks for -173
        // without being clamped at zero.
        QCOMPARE(engineCalls(), QStringList({"Seek(-173)"}));
        release(strip("jump-back"));
        // The right button jumps as the left does and opens no menu.
        press(strip("jump-forward"), Qt::RightButton);
        release(strip("jump-forward"), Qt::RightButton);
        QCOMPARE(engineCalls(), QStringList({"Seek(-173)", "Seek(112)"}));
        QVERIFY(menus.isEmpty());

        session()->framePlayed(1000);
        log.clear();
        click(strip("jump-back"));
        click(strip("jump-forward"));
        // Both targets are 998 frames above the ones seen from frame 0: -173 + 998 = 825 and 112 +
        // 998 = 1110.
        QCOMPARE(engineCalls(), QStringList({"Seek(825)", "Seek(1110)"}));
    }

    void waysInAndBack_data() {
        QTest::addColumn<QString>("wayIn");
        QTest::addColumn<QString>("wayBack");
        // Four ways in crossed with two ways back give eight rows.
        for (const char *in : {"strip-mode", "stripModeArea", "stripMode", "minimizeToTray"})
            for (const char *back : {"normal-mode", "background"})
                QTest::addRow("%s, back by %s", in, back) << in << back;
    }
    void waysInAndBack() {
        QFETCH(QString, wayIn);
        QFETCH(QString, wayBack);
        started();
        QWidget *playerWindow = player()->window();
        if (wayIn == "strip-mode") {
            click(onPlayer("strip-mode"));
        } else if (wayIn == "stripModeArea") {
            QTest::mouseDClick(playerWindow->windowHandle(), Qt::LeftButton, {},
                               centreOf(onPlayer<QWidget>("stripModeArea")));
        } else {
            // The remaining two ways in are QActions on the player window, found by object name.
            playerWindow->findChild<QAction *>(wayIn)->trigger();
        }
        QVERIFY(stripWindow()->window()->isVisible());
        QVERIFY(!playerWindow->isVisible());
        // Only the tray route leaves the player minimized as well as hidden.
        QCOMPARE(playerWindow->windowState().testFlag(Qt::WindowMinimized),
                 wayIn == "minimizeToTray");
        log.clear();

        if (wayBack == "normal-mode") {
            press(strip("normal-mode"));
            // Pressing swaps in the pressed picture, but the strip stays until the release.
            QVERIFY(!strip("normal-mode")->isShown() && strip("normal-mode-pressed")->isShown());
            QVERIFY(stripWindow()->window()->isVisible());
            release(strip("normal-mode"));
            QVERIFY(strip("normal-mode")->isShown() && !strip("normal-mode-pressed")->isShown());
        } else {
            // Checks that the point reaches the face itself before double-clicking it.
            QCOMPARE(stripWindow()->window()->childAt(FacePoint), strip<QWidget>("background"));
            QTest::mouseDClick(stripWindow()->window()->windowHandle(), Qt::LeftButton, {},
                               FacePoint);
        }
        QVERIFY(!stripWindow()->window()->isVisible());
        QVERIFY(playerWindow->isVisible());
        // Coming back clears the minimized state that the tray route set.
        QCOMPARE(playerWindow->windowState(), Qt::WindowNoState);
        // Switching windows makes no engine calls and opens no menu.
        QVERIFY(log.isEmpty());
        QVERIFY(menus.isEmpty());
    }

    void closeEndsTheProgram() {
        started();
        inStripMode();
        press(strip("close"));
        // The press only swaps pictures; the program ends on the release.
        QVERIFY(!strip("close")->isShown() && strip("close-pressed")->isShown());
        QCOMPARE(ends, 0);
        release(strip("close"));
        QVERIFY(strip("close")->isShown() && !strip("close-pressed")->isShown());
        QCOMPARE(ends, 1);
        QVERIFY(app->isEnding());
        // No notify icon with id 1 is left on the player window once the program is ending.
        QVERIFY(!notifyIconForTesting(player()->window(), 1));
    }

    // The right button on the face, the clock or the light opens the player's menu; any
    // other button there drags the strip instead.
    void rightPressOpensThePlayersMenu() {
        started();
        inStripMode();
        QWidget *w = stripWindow()->window();
        // Presses and releases at a window point and returns whatever menus the press captured.
        auto pressAt = [this, w](QPoint at, Qt::MouseButton button) {
            menus.clear();
            QTest::mousePress(w->windowHandle(), button, {}, at);
            QTest::mouseRelease(w->windowHandle(), button, {}, at);
            return menus;
        };
        // The one expected menu is the player's options menu.
        const QList<QMenu *> menu = {player()->optionsMenu()};
        for (const char *name :
             {"background", "clockColon", "clockMinutes", "clockSeconds", "light-stopped"}) {
            // The face's centre is covered by other controls, so the face is probed at FacePoint.
            const QPoint at =
                QByteArray(name) == "background" ? FacePoint : centreOf(strip<QWidget>(name));
            // Confirms the point reaches the named control, so the press tests that control.
            QCOMPARE(w->childAt(at), strip<QWidget>(name));
            QCOMPARE(pressAt(at, Qt::RightButton), menu);
            QVERIFY(pressAt(at, Qt::LeftButton).isEmpty());
            QVERIFY(pressAt(at, Qt::MiddleButton).isEmpty());
        }
        showLights(stripControl("light-playing"), stripControl("light-stopped"), true);
        // Once shown, the playing light opens the menu in the same way.
        QCOMPARE(pressAt(centreOf(stripControl("light-playing")), Qt::RightButton), menu);
        QVERIFY(stripWindow()->window()->isVisible());
        // Opening the menu neither hides the strip nor calls the engine.
        QVERIFY(log.isEmpty());
    }

    // ----- the refresher and the track -----

    // From a play request to the open-and-play step the track follows the engine at 30
    // frames a twip plus 100; from then on the player sizes it at 25 frames a twip plus 45.
    void refresherAndTrackSizes() {
        started(QStringLiteral("/music/a.mp3"));
        engine->totalFrames = 9000;
        engine->state = PlayState::Playing;
        SeekTrack *track = stripControl<SeekTrack>("seekBar");
        // With 9000 frames the refresher sizes the track to 9000 / 30 + 100 = 400 twips, reading
        // only the state.
        tick(stripControl<QTimer>("refreshTimer"));
        QCOMPARE(engineCalls(), QStringList());
        QCOMPARE(track->widthTwips(), 400.0);
        QCOMPARE(track->lineEnd(), 400.0);
        QVERIFY(stripControl("light-playing")->isShown() &&
                !stripControl("light-stopped")->isShown());

        tick(openDelay());
        // After the step the player sizes it to 9000 / 25 + 45 = 405 twips.
        engine->finishOpen();
        QCOMPARE(track->widthTwips(), 405.0);
        QCOMPARE(track->lineEnd(), 405.0);
        // The open-and-play step switches the refresher off.
        QVERIFY(!stripControl<QTimer>("refreshTimer")->isActive());

        engine->state = PlayState::Stopped;
        stripWindow()->refresh();
        QVERIFY(!stripControl("light-playing")->isShown() &&
                stripControl("light-stopped")->isShown());
        // A state outside the three known ones leaves the lights as they are.
        engine->state = static_cast<PlayState>(7);
        stripWindow()->refresh();
        QVERIFY(!stripControl("light-playing")->isShown() &&
                stripControl("light-stopped")->isShown());
    }

    // A long file's track is scaled down with it and leaves the window buttons free.
    void longTrackLeavesTheWindowButtonsFree() {
        started(QStringLiteral("/music/a.mp3"));
        inStripMode();
        // 40000 frames at 25 a twip plus 45 would reach 1645 twips, far past the track's designed
        // 765.
        engine->totalFrames = 40000;
        tick(openDelay());
        engine->finishOpen();
        for (const char *name : {"normal-mode", "close"}) {
            // Hit-testing each window button's centre must still find that button, not the track.
            QWidget *at = stripWindow()->window()->childAt(centreOf(strip(name)));
            QCOMPARE(at, strip<QWidget>(name));
        }
        click(strip("close"));
        QCOMPARE(ends, 1);
    }

    // ----- the thumb drag, 30 frames a twip -----

    void thumbDrag() {
        started();
        engine->totalFrames = 9000;
        SeekTrack *track = stripControl<SeekTrack>("seekBar");
        // The thumb starts 100 twips in, and the drag is measured from there.
        track->setThumbLeft(100);
        log.clear();

        stripWindow()->thumbPressed(15);
        stripWindow()->thumbMoved(45);
        // Pressed at 15 and moved to 45, the thumb travels 30 twips: 100 + 30 = 130.
        QCOMPARE(track->thumbLeft(), 130.0);
        // Frames played meanwhile leave the dragged thumb alone, and a press during the
        // drag starts nothing new.
        session()->framePlayed(3000);
        QCOMPARE(track->thumbLeft(), 130.0);
        // Ignored during a drag, so travel is still measured from the first press at 15: 100 +
        // (165 - 15) = 250.
        stripWindow()->thumbPressed(0);
        stripWindow()->thumbMoved(165);
        QCOMPARE(track->thumbLeft(), 250.0);
        // The thumb stops at either end: frames / 30.
        stripWindow()->thumbMoved(1e6);
        // With 9000 frames the right end is 9000 / 30 = 300 twips.
        QCOMPARE(track->thumbLeft(), 300.0);
        stripWindow()->thumbReleased();
        // The release seeks to the thumb's left edge times 30: 300 * 30 = 9000.
        QCOMPARE(engineCalls(), QStringList({"Seek(9000)"}));
        session()->framePlayed(3000);
        // Once released, frames move the thumb again: 3000 / 30 + 10 = 110.
        QCOMPARE(track->thumbLeft(), 110.0);
        stripWindow()->thumbPressed(0);
        stripWindow()->thumbMoved(-1e6);
        QCOMPARE(track->thumbLeft(), 0.0);
        stripWindow()->thumbReleased();
        // The left end is 0, and so is the seek.
        QCOMPARE(log.last(), QStringLiteral("Seek(0)"));

        // A move without a press does nothing.
        stripWindow()->thumbMoved(600);
        QCOMPARE(track->thumbLeft(), 0.0);
    }

    // A click on the thumb without moving it seeks 271 to 300 frames past the frame shown.
    void clickOnTheThumbSeeksAhead_data() {
        QTest::addColumn<int>("frame");
        QTest::addColumn<int>("target");
        // Frame 1200 shows the thumb at 1200 / 30 + 10 = 50 twips, and a click seeks to 50 * 30 =
        // 1500.
        QTest::newRow("start of a step") << 1200 << 1500;
        // 1229 still shows 50 twips, so the jump shrinks to 1500 - 1229 = 271 frames.
        QTest::newRow("end of a step") << 1229 << 1500;
        // 1234 shows 41 + 10 = 51 twips, giving 51 * 30 = 1530.
        QTest::newRow("frame 1234") << 1234 << 1530;
    }
    void clickOnTheThumbSeeksAhead() {
        QFETCH(int, frame);
        QFETCH(int, target);
        started();
        session()->framePlayed(frame);
        log.clear();
        // Press and release with no move between them leave the thumb where the frame put it.
        stripWindow()->thumbPressed(20);
        stripWindow()->thumbReleased();
        QCOMPARE(engineCalls(), QStringList({QStringLiteral("Seek(%1)").arg(target)}));
        QVERIFY(target - frame >= 271 && target - frame <= 300);
    }

    // Through the window the thumb follows the pointer's travel while frames arrive, and
    // the release seeks to where it stands.
    void thumbDragWithTheMouse() {
        started();
        inStripMode();
        engine->totalFrames = 30000;
        // Frame 300 puts the thumb at 300 / 30 + 10 = 20 twips.
        session()->framePlayed(300);
        QWidget *thumb = stripControl<SeekTrack>("seekBar")->thumb();
        QWindow *handle = stripWindow()->window()->windowHandle();
        const QPoint grab = thumb->mapTo(stripWindow()->window(), QPoint(1, 3));
        QTest::mousePress(handle, Qt::LeftButton, {}, grab);
        for (int step = 1; step <= 2; ++step) {
            QTest::mouseMove(handle, grab + QPoint(10 * step, 0));
            // Frames arriving during the drag must not move the thumb.
            session()->framePlayed(300 + step);
        }
        // 20 pixels of travel at 15 twips a pixel is 300 twips: 20 + 300 = 320.
        QCOMPARE(stripControl<SeekTrack>("seekBar")->thumbLeft(), 320.0);
        QTest::mouseRelease(handle, Qt::LeftButton, {}, grab + QPoint(20, 0));
        // 320 * 30 = 9600.
        QCOMPARE(engineCalls(), QStringList({"Seek(9600)"}));
    }

    // ----- what the player writes into the strip -----

    void thumbFollowsTheFrame_data() {
        QTest::addColumn<int>("frame");
        QTest::addColumn<double>("left");
        // The thumb's left edge is the whole number of 30-frame steps plus 10 twips: 29 frames
        // still give 10, 30 give 11, and 1234 give 41 + 10 = 51.
        QTest::newRow("0") << 0 << 10.0;
        QTest::newRow("29") << 29 << 10.0;
        QTest::newRow("30") << 30 << 11.0;
        QTest::newRow("1234") << 1234 << 51.0;
    }
    void thumbFollowsTheFrame() {
        QFETCH(int, frame);
        QFETCH(double, left);
        started();
        session()->framePlayed(frame);
        QCOMPARE(stripControl<SeekTrack>("seekBar")->thumbLeft(), left);
    }

    // The strip shows the player's clock texts; its minutes follow at the next change of
    // the seconds.
    void clockFollowsThePlayersSeconds() {
        started();
        // frameMs sets how long each frame lasts, and the player's clock texts are derived from
        // it.
        engine->frameMs = 10.0f;
        for (int frame : {500, 2600, 6000, 6100, 13000}) {
            session()->framePlayed(frame);
            QCOMPARE(stripControl<SkinLabel>("clockSeconds")->text(),
                     playerControl<SkinLabel>("clockSeconds")->text());
        }
        // After the loop the player shows minute 02 while the strip still shows 01.
        QCOMPARE(playerControl<SkinLabel>("clockMinutes")->text(), QStringLiteral("02"));
        QCOMPARE(stripControl<SkinLabel>("clockMinutes")->text(), QStringLiteral("01"));
        // The next frame changes the seconds, and only then do the strip's minutes catch up.
        session()->framePlayed(13100);
        QCOMPARE(stripControl<SkinLabel>("clockMinutes")->text(), QStringLiteral("02"));
        QCOMPARE(stripControl<SkinLabel>("clockSeconds")->text(), QStringLiteral("10"));
    }

    // Which operations switch the strip's refresher on or off, and which leave it.
    void refresherSwitches_data() {
        QTest::addColumn<QString>("operation");
        QTest::addColumn<bool>("before");
        QTest::addColumn<bool>("after");
        // before is whether the refresher runs going in, and after is what the operation must
        // leave.
        QTest::newRow("player's play") << "play" << false << true;
        QTest::newRow("player's pause") << "pause" << true << false;
        QTest::newRow("player's stop") << "stop" << true << false;
        QTest::newRow("open and play") << "openAndPlay" << true << false;
        QTest::newRow("end of file, repeat on") << "endRepeat" << false << true;
        // The end of a file with repeat off leaves a running refresher on.
        QTest::newRow("end of file, repeat off") << "end" << true << true;
        QTest::newRow("a choice") << "choose" << false << false;
        QTest::newRow("the strip's stop") << "shadeStop" << true << true;
        QTest::newRow("the strip's pause") << "shadePause" << true << true;
    }
    void refresherSwitches() {
        QFETCH(QString, operation);
        QFETCH(bool, before);
        QFETCH(bool, after);
        started(QStringLiteral("/music/a.mp3"));
        engine->state = PlayState::Playing;
        // Rows that start with the refresher off stop it here; start-up with a file turned it on.
        if (!before)
            stripControl<QTimer>("refreshTimer")->stop();
        showLights(stripControl("light-playing"), stripControl("light-stopped"), true);
        // Answers the choose row's file dialog.
        dialogAnswer = QStringLiteral("/music/b.mp3");

        if (operation == "play") {
            player()->play();
        } else if (operation == "pause") {
            player()->pause();
        } else if (operation == "stop") {
            player()->stop();
        } else if (operation == "openAndPlay") {
            runOpenStep();
        } else if (operation.startsWith("end")) {
            if (operation == "endRepeat")
                click(onPlayer("repeat-off"));
            // The engine has stopped when it reports the end.
            engine->state = PlayState::Stopped;
            emit engine->PlayEnded();
            // In both end rows the lights must show stopped, whatever happens to the refresher.
            QVERIFY(!stripControl("light-playing")->isShown() &&
                    stripControl("light-stopped")->isShown());
        } else if (operation == "choose") {
            player()->chooseFile();
        } else if (operation == "shadeStop") {
            stripWindow()->stop();
        } else if (operation == "shadePause") {
            stripWindow()->pause();
        }
        QCOMPARE(stripControl<QTimer>("refreshTimer")->isActive(), after);
    }
};

JORVANE_TEST_MAIN(TestStrip)
#include "test_strip.moc"
