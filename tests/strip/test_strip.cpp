#include "app/Jorvane.h"
#include "player/PlayerWindow.h"
#include "platform/CommonDialog.h"
#include "platform/NotifyIcon.h"
#include "platform/SeekTrack.h"
#include "platform/SkinLabel.h"
#include "platform/SkinPicture.h"
#include "platform/Twips.h"
#include "strip/StripWindow.h"
#include "tests/support/ProgramFixture.h"
#include "tests/support/TestEnvironment.h"

#include <QAction>
#include <QFile>
#include <QLineEdit>
#include <QMenu>
#include <QTimer>

namespace {
QColor textColor(QWidget *w) {
    return w->palette().color(QPalette::WindowText);
}

// A tick of a window timer, without waiting for it.
void tick(QTimer *timer) {
    QVERIFY(QMetaObject::invokeMethod(timer, "timeout", Qt::DirectConnection));
}

void showLights(SkinPicture *play, SkinPicture *stop, bool playing) {
    play->setShown(playing);
    stop->setShown(!playing);
}
} // namespace

class TestStrip : public QObject, ProgramFixture {
    Q_OBJECT

    int dialogs = 0;

    PlayerWindow *player() { return app->player(); }
    StripWindow *shade() { return app->shade(); }
    template <typename T = SkinPicture> T *strip(const char *name) {
        return shade()->control<T>(QString::fromLatin1(name));
    }
    template <typename T = SkinPicture> T *onPlayer(const char *name) {
        return player()->control<T>(QString::fromLatin1(name));
    }

    // A complete start-up with a recording engine; the log is cleared after it.
    void started(const QString &commandLine = QString()) {
        makeProgram(commandLine);
        shade()->setMenuPopperForTesting([this](QMenu *menu, QPoint) { menus << menu; });
        app->start();
        QVERIFY(!app->isEnding());
        log.clear();
    }

    // The strip shown in place of the player, as the player's Shade button leaves it.
    void inStripMode() {
        player()->WindowShadeMode();
        QVERIFY(shade()->window()->isVisible());
        log.clear();
    }

    // Presses and releases go through the strip's window, as the window system sends them.
    static QPoint centreOf(QWidget *target) {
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
        Jorvane::setTerminatorForTesting([this] { ++ends; });
        CommonDialog::setScriptForTesting([this](const CommonDialog &, CommonDialog::Mode) {
            ++dialogs;
            return dialogAnswer;
        });
    }

    void init() {
        clearStore();
        ends = 0;
        menus.clear();
        dialogs = 0;
        dialogAnswer.reset();
    }

    void cleanup() { app.reset(); }

    // ----- the window and its controls -----

    void controlsInTheirDesignedState() {
        started();
        QWidget *w = shade()->window();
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
        const Control controls[] = {
            {"ShadeFace", twipsRect(-40, 0, 4935, 285), "Doube-Click for Normal Mode", "ShadeFace",
             true},
            {"StatusStop", twipsRect(1080, 110, 195, 90), "Mp3 Status Indicator", "StatusStop",
             true},
            {"StatusPlay", twipsRect(1080, 110, 195, 90), "Mp3 Status Indicator", "StatusPlay",
             false},
            {"BackBut", twipsRect(2040, 30, 180, 165), "Back Track", "BackBut", true},
            {"FwdBut", twipsRect(2280, 30, 180, 165), "Forward Track", "FwdBut", true},
            {"StopBut", twipsRect(2520, 30, 180, 165), "Stop!", "StopBut", true},
            {"PlayBut", twipsRect(2760, 15, 195, 180), "Play", "PlayBut", true},
            {"PauseBUT", twipsRect(3000, 45, 180, 165), "Pause", "PauseBUT", true},
            {"LoadBut", twipsRect(3240, 0, 255, 195), "Load File", "LoadBut", true},
            {"Shade", twipsRect(4440, 30, 195, 180), "Go to Window Shade Mode", "shd_Shade", true},
            {"ShadeSel", twipsRect(4440, 30, 195, 180), "Go to Window Shade Mode", "shd_ShadeSel",
             false},
            {"Close1", twipsRect(4650, 30, 195, 180), "Exit Jorvane", "shd_Close1", true},
            {"CloseSel", twipsRect(4650, 30, 195, 180), "Exit Jorvane", "shd_CloseSel", false},
        };
        for (const Control &c : controls) {
            SkinPicture *picture = strip(c.name);
            QVERIFY2(picture, c.name);
            QCOMPARE(picture->geometry(), c.place);
            QCOMPARE(picture->toolTip(), QString::fromLatin1(c.tip));
            QCOMPARE(picture->name(), QString::fromLatin1(c.picture));
            QVERIFY2(QFile::exists(QStringLiteral(":/skin/%1.svg").arg(picture->name())), c.name);
            QCOMPARE(picture->isShown(), c.shown);
        }

        // The face lies under everything, the track over everything, pressed pictures under
        // their normal ones.
        const QList<QWidget *> order = w->findChildren<QWidget *>(Qt::FindDirectChildrenOnly);
        QCOMPARE(order.first(), strip("ShadeFace"));
        QCOMPARE(order.last(), strip<QWidget>("Picture10"));
        QVERIFY(order.indexOf(strip("ShadeSel")) < order.indexOf(strip("Shade")));
        QVERIFY(order.indexOf(strip("CloseSel")) < order.indexOf(strip("Close1")));

        SeekTrack *track = shade()->Picture10();
        QCOMPARE(track->geometry(), twipsRect(3500, 50, 765, 135));
        QCOMPARE(track->toolTip(), QStringLiteral("Seekbar Control"));
        QCOMPARE(track->widthTwips(), 765.0);
        QCOMPARE(track->line1X2(), 720.0);
        QCOMPARE(track->Picture11()->objectName(), QStringLiteral("Picture11"));
        QCOMPARE(track->Picture11()->toolTip(), QStringLiteral("Seek Bar Control"));
        QCOMPARE(track->Picture11()->geometry(), twipsRect(0, 10, 45, 105));

        for (const char *name : {"Label3", "Label1", "Label4"}) {
            SkinLabel *label = strip<SkinLabel>(name);
            QCOMPARE(textColor(label), QColor(0xC0, 0xC0, 0xFF));
            QVERIFY(label->font().bold());
        }
        QCOMPARE(strip<SkinLabel>("Label3")->text(), QStringLiteral("00"));
        QCOMPARE(strip<SkinLabel>("Label4")->text(), QStringLiteral("00"));
        QCOMPARE(strip<SkinLabel>("Label1")->text(), QStringLiteral(":"));
        QCOMPARE(strip<SkinLabel>("Label1")->pos(), QPoint(twipsToPixels(1600), 2));
        QCOMPARE(strip<SkinLabel>("Label4")->geometry(), twipsRect(1680, 45, 225, 195));

        QCOMPARE(shade()->Timer1()->interval(), 100);
        QVERIFY(!shade()->Timer1()->isActive());

        // The clock colour setting colours the player's clock only.
        player()->setClockColor(QColor(0, 255, 0));
        QCOMPARE(textColor(shade()->Label4()), QColor(0xC0, 0xC0, 0xFF));
    }

    // The strip is made at its first use, over the player where the player stands then,
    // and stays there whatever the player does later.
    void loadStepPlacesTheStripOverThePlayer() {
        started();
        QVERIFY(!shade()->isLoaded());
        player()->window()->move(400, 300);
        engine->state = 1;
        shade()->Timer1();
        QCOMPARE(shade()->window()->pos(), QPoint(400 + 500 / 15, 300 - 285 / 15));
        QVERIFY(!shade()->window()->isVisible());
        QCOMPARE(log, QStringList({"State"}));
        QVERIFY(shade()->StatusPlay()->isShown() && !shade()->StatusStop()->isShown());

        player()->window()->move(100, 100);
        inStripMode();
        QCOMPARE(shade()->window()->pos(), QPoint(433, 281));

        // With a file on the command line start-up makes it, hidden, with its refresher on.
        started(QStringLiteral("/music/a.mp3"));
        QVERIFY(shade()->isLoaded());
        QCOMPARE(shade()->window()->pos(), QPoint(329 + 33, 272 - 19));
        QVERIFY(!shade()->window()->isVisible());
        QVERIFY(shade()->Timer1()->isActive());
    }

    // ----- the buttons -----

    // Unlike the player's stop, the strip's leaves the pending open-and-play step, its
    // refresher, the level meter, the glow, the title colour and the player's lights alone.
    void shadeStopTouchesOnlyTheEngineAndTheStripsLights() {
        started(QStringLiteral("/music/a.mp3"));
        inStripMode();
        engine->state = 1;
        showLights(player()->StatusPlay(), player()->StatusStop(), true);
        showLights(shade()->StatusPlay(), shade()->StatusStop(), true);
        player()->Timer6()->start();
        const QColor title = textColor(player()->Label5());

        click(strip("StopBut"));
        QCOMPARE(log, QStringList({"Stop", "State"}));
        QVERIFY(!shade()->StatusPlay()->isShown() && shade()->StatusStop()->isShown());
        QVERIFY(player()->StatusPlay()->isShown() && !player()->StatusStop()->isShown());
        QVERIFY(player()->Timer1()->isActive());
        QVERIFY(shade()->Timer1()->isActive());
        QVERIFY(player()->Timer6()->isActive());
        QVERIFY(!player()->Timer5()->isActive());
        QCOMPARE(textColor(player()->Label5()), title);

        // The file starts anyway when the pending step fires.
        log.clear();
        tick(player()->Timer1());
        QCOMPARE(log.mid(0, 2), QStringList({"OpenFile(/music/a.mp3,)", "Play"}));
    }

    // Unlike the player's pause, the strip's leaves its refresher and the player's pictures.
    void shadePauseTogglesAndLeavesThePlayerAlone() {
        started();
        inStripMode();
        shade()->Timer1()->start();
        engine->state = 1;
        showLights(player()->StatusPlay(), player()->StatusStop(), true);

        click(strip("PauseBUT"));
        QCOMPARE(log, QStringList({"Pause", "State"}));
        QCOMPARE(engine->state, short(0));
        QVERIFY(!shade()->StatusPlay()->isShown() && shade()->StatusStop()->isShown());
        QVERIFY(shade()->Timer1()->isActive());
        QVERIFY(onPlayer("Pause")->isShown() && !onPlayer("PauseSel")->isShown());
        QVERIFY(player()->StatusPlay()->isShown());

        log.clear();
        click(strip("PauseBUT"));
        QCOMPARE(log, QStringList({"Pause", "State"}));
        QVERIFY(shade()->StatusPlay()->isShown() && !shade()->StatusStop()->isShown());
    }

    void playAndLoadGoThroughThePlayer() {
        started(QStringLiteral("/music/a.mp3"));
        inStripMode();
        auto stopTimers = [this] {
            for (QTimer *t : {player()->Timer1(), player()->Timer2(), shade()->Timer1()})
                t->stop();
            log.clear();
        };
        stopTimers();
        click(strip("PlayBut"));
        QCOMPARE(log, QStringList({"OpenFile(/music/a.mp3,)", "Play"}));
        QVERIFY(player()->Timer1()->isActive());
        QVERIFY(player()->Timer2()->isActive());
        QVERIFY(shade()->Timer1()->isActive());

        // A cancelled choice changes nothing; a choice stops the engine and arms the step.
        stopTimers();
        click(strip("LoadBut"));
        QCOMPARE(dialogs, 1);
        QVERIFY(log.isEmpty());
        QVERIFY(!player()->Timer1()->isActive());
        QCOMPARE(player()->Mp3Load()->text(), QStringLiteral("/music/a.mp3"));
        dialogAnswer = QStringLiteral("/music/b.mp3");
        click(strip("LoadBut"));
        QCOMPARE(player()->Mp3Load()->text(), QStringLiteral("/music/b.mp3"));
        QCOMPARE(log, QStringList({"Stop"}));
        QVERIFY(player()->Timer1()->isActive());
        QVERIFY(!shade()->Timer1()->isActive());

        // Before start-up took its file, Play asks for one; a cancel arms nothing.
        stopTimers();
        player()->Mp3Load()->setText(QStringLiteral("Mp3Load"));
        dialogAnswer.reset();
        click(strip("PlayBut"));
        QCOMPARE(dialogs, 3);
        QVERIFY(log.isEmpty());
        QVERIFY(!player()->Timer1()->isActive() && !shade()->Timer1()->isActive());
    }

    // The strip's back and forward buttons jump as the player's do, on the press.
    void jumpsOnThePress() {
        started();
        inStripMode();
        press(strip("BackBut"));
        QCOMPARE(log, QStringList({"Seek(-173)"}));
        release(strip("BackBut"));
        press(strip("FwdBut"), Qt::RightButton);
        release(strip("FwdBut"), Qt::RightButton);
        QCOMPARE(log, QStringList({"Seek(-173)", "Seek(112)"}));
        QVERIFY(menus.isEmpty());

        player()->FramePlayed(1000);
        log.clear();
        click(strip("BackBut"));
        click(strip("FwdBut"));
        QCOMPARE(log, QStringList({"Seek(825)", "Seek(1110)"}));
    }

    void waysInAndBack_data() {
        QTest::addColumn<QString>("wayIn");
        QTest::addColumn<QString>("wayBack");
        for (const char *in : {"Shade", "lblShowShade", "mnuShade", "mnuMin"})
            for (const char *back : {"Shade", "ShadeFace"})
                QTest::addRow("%s, back by %s", in, back) << in << back;
    }
    void waysInAndBack() {
        QFETCH(QString, wayIn);
        QFETCH(QString, wayBack);
        started();
        QWidget *playerWindow = player()->window();
        if (wayIn == "Shade") {
            click(onPlayer("Shade"));
        } else if (wayIn == "lblShowShade") {
            QTest::mouseDClick(playerWindow->windowHandle(), Qt::LeftButton, {},
                               centreOf(onPlayer<QWidget>("lblShowShade")));
        } else {
            playerWindow->findChild<QAction *>(wayIn)->trigger();
        }
        QVERIFY(shade()->window()->isVisible());
        QVERIFY(!playerWindow->isVisible());
        QCOMPARE(playerWindow->windowState().testFlag(Qt::WindowMinimized), wayIn == "mnuMin");
        log.clear();

        if (wayBack == "Shade") {
            press(strip("Shade"));
            QVERIFY(!strip("Shade")->isShown() && strip("ShadeSel")->isShown());
            QVERIFY(shade()->window()->isVisible());
            release(strip("Shade"));
            QVERIFY(strip("Shade")->isShown() && !strip("ShadeSel")->isShown());
        } else {
            QCOMPARE(shade()->window()->childAt(FacePoint), strip<QWidget>("ShadeFace"));
            QTest::mouseDClick(shade()->window()->windowHandle(), Qt::LeftButton, {}, FacePoint);
        }
        QVERIFY(!shade()->window()->isVisible());
        QVERIFY(playerWindow->isVisible());
        QCOMPARE(playerWindow->windowState(), Qt::WindowNoState);
        QVERIFY(log.isEmpty());
        QVERIFY(menus.isEmpty());
    }

    void closeEndsTheProgram() {
        started();
        inStripMode();
        press(strip("Close1"));
        QVERIFY(!strip("Close1")->isShown() && strip("CloseSel")->isShown());
        QCOMPARE(ends, 0);
        release(strip("Close1"));
        QVERIFY(strip("Close1")->isShown() && !strip("CloseSel")->isShown());
        QCOMPARE(ends, 1);
        QVERIFY(app->isEnding());
        QVERIFY(!notifyIconForTesting(player()->window(), 1));
    }

    // The right button on the face, the clock or the light opens the player's menu; any
    // other button there drags the strip instead.
    void rightPressOpensThePlayersMenu() {
        started();
        inStripMode();
        QWidget *w = shade()->window();
        auto pressAt = [this, w](QPoint at, Qt::MouseButton button) {
            menus.clear();
            QTest::mousePress(w->windowHandle(), button, {}, at);
            QTest::mouseRelease(w->windowHandle(), button, {}, at);
            return menus;
        };
        const QList<QMenu *> menu = {player()->mnuFile()};
        for (const char *name : {"ShadeFace", "Label1", "Label3", "Label4", "StatusStop"}) {
            const QPoint at =
                QByteArray(name) == "ShadeFace" ? FacePoint : centreOf(strip<QWidget>(name));
            QCOMPARE(w->childAt(at), strip<QWidget>(name));
            QCOMPARE(pressAt(at, Qt::RightButton), menu);
            QVERIFY(pressAt(at, Qt::LeftButton).isEmpty());
            QVERIFY(pressAt(at, Qt::MiddleButton).isEmpty());
        }
        showLights(shade()->StatusPlay(), shade()->StatusStop(), true);
        QCOMPARE(pressAt(centreOf(shade()->StatusPlay()), Qt::RightButton), menu);
        QVERIFY(shade()->window()->isVisible());
        QVERIFY(log.isEmpty());
    }

    // ----- the refresher and the track -----

    // From a play request to the open-and-play step the track follows the engine at 30
    // frames a twip plus 100; from then on the player sizes it at 25 frames a twip plus 45.
    void refresherAndTrackSizes() {
        started(QStringLiteral("/music/a.mp3"));
        engine->totalFrames = 9000;
        engine->state = 1;
        SeekTrack *track = shade()->Picture10();
        tick(shade()->Timer1());
        QCOMPARE(log, QStringList({"State"}));
        QCOMPARE(track->widthTwips(), 400.0);
        QCOMPARE(track->line1X2(), 400.0);
        QVERIFY(shade()->StatusPlay()->isShown() && !shade()->StatusStop()->isShown());

        tick(player()->Timer1());
        QCOMPARE(track->widthTwips(), 405.0);
        QCOMPARE(track->line1X2(), 405.0);
        QVERIFY(!shade()->Timer1()->isActive());

        engine->state = 2;
        shade()->Timer1_Timer();
        QVERIFY(!shade()->StatusPlay()->isShown() && shade()->StatusStop()->isShown());
        // A state outside the three known ones leaves the lights as they are.
        engine->state = 7;
        shade()->Timer1_Timer();
        QVERIFY(!shade()->StatusPlay()->isShown() && shade()->StatusStop()->isShown());
    }

    // The track is not limited to the strip: a long file's lies over the window buttons.
    void longTrackLiesOverTheWindowButtons() {
        started(QStringLiteral("/music/a.mp3"));
        inStripMode();
        engine->totalFrames = 40000;
        tick(player()->Timer1());
        for (const char *name : {"Shade", "Close1"}) {
            QWidget *at = shade()->window()->childAt(centreOf(strip(name)));
            QCOMPARE(at, strip<QWidget>("Picture10"));
        }
        click(strip("Close1"));
        QCOMPARE(ends, 0);
    }

    // ----- the thumb drag, 30 frames a twip -----

    void thumbDrag() {
        started();
        engine->totalFrames = 9000;
        SeekTrack *track = shade()->Picture10();
        track->setThumbLeft(100);
        log.clear();

        shade()->Picture11_MouseDown(15);
        shade()->Picture11_MouseMove(45);
        QCOMPARE(track->thumbLeft(), 130.0);
        // Frames played meanwhile leave the dragged thumb alone, and a press during the
        // drag starts nothing new.
        player()->FramePlayed(3000);
        QCOMPARE(track->thumbLeft(), 130.0);
        shade()->Picture11_MouseDown(0);
        shade()->Picture11_MouseMove(165);
        QCOMPARE(track->thumbLeft(), 250.0);
        // The thumb stops at either end: frames / 30.
        shade()->Picture11_MouseMove(1e6);
        QCOMPARE(track->thumbLeft(), 300.0);
        shade()->Picture11_MouseUp();
        QCOMPARE(log, QStringList({"Seek(9000)"}));
        player()->FramePlayed(3000);
        QCOMPARE(track->thumbLeft(), 110.0);
        shade()->Picture11_MouseDown(0);
        shade()->Picture11_MouseMove(-1e6);
        QCOMPARE(track->thumbLeft(), 0.0);
        shade()->Picture11_MouseUp();
        QCOMPARE(log.last(), QStringLiteral("Seek(0)"));

        // A move without a press does nothing.
        shade()->Picture11_MouseMove(600);
        QCOMPARE(track->thumbLeft(), 0.0);
    }

    // A click on the thumb without moving it seeks 271 to 300 frames past the frame shown.
    void clickOnTheThumbSeeksAhead_data() {
        QTest::addColumn<int>("frame");
        QTest::addColumn<int>("target");
        QTest::newRow("start of a step") << 1200 << 1500;
        QTest::newRow("end of a step") << 1229 << 1500;
        QTest::newRow("frame 1234") << 1234 << 1530;
    }
    void clickOnTheThumbSeeksAhead() {
        QFETCH(int, frame);
        QFETCH(int, target);
        started();
        player()->FramePlayed(frame);
        log.clear();
        shade()->Picture11_MouseDown(20);
        shade()->Picture11_MouseUp();
        QCOMPARE(log, QStringList({QStringLiteral("Seek(%1)").arg(target)}));
        QVERIFY(target - frame >= 271 && target - frame <= 300);
    }

    // Through the window the thumb follows the pointer's travel while frames arrive, and
    // the release seeks to where it stands.
    void thumbDragWithTheMouse() {
        started();
        inStripMode();
        engine->totalFrames = 30000;
        player()->FramePlayed(300);
        QWidget *thumb = shade()->Picture10()->Picture11();
        QWindow *handle = shade()->window()->windowHandle();
        const QPoint grab = thumb->mapTo(shade()->window(), QPoint(1, 3));
        QTest::mousePress(handle, Qt::LeftButton, {}, grab);
        for (int step = 1; step <= 2; ++step) {
            QTest::mouseMove(handle, grab + QPoint(10 * step, 0));
            player()->FramePlayed(300 + step);
        }
        QCOMPARE(shade()->Picture10()->thumbLeft(), 320.0);
        QTest::mouseRelease(handle, Qt::LeftButton, {}, grab + QPoint(20, 0));
        QCOMPARE(log, QStringList({"Seek(9600)"}));
    }

    // ----- what the player writes into the strip -----

    void thumbFollowsTheFrame_data() {
        QTest::addColumn<int>("frame");
        QTest::addColumn<double>("left");
        QTest::newRow("0") << 0 << 10.0;
        QTest::newRow("29") << 29 << 10.0;
        QTest::newRow("30") << 30 << 11.0;
        QTest::newRow("1234") << 1234 << 51.0;
    }
    void thumbFollowsTheFrame() {
        QFETCH(int, frame);
        QFETCH(double, left);
        started();
        player()->FramePlayed(frame);
        QCOMPARE(shade()->Picture10()->thumbLeft(), left);
    }

    // The strip shows the player's clock texts; its minutes follow at the next change of
    // the seconds.
    void clockFollowsThePlayersSeconds() {
        started();
        engine->frameMs = 10.0f;
        for (int frame : {500, 2600, 6000, 6100, 13000}) {
            player()->FramePlayed(frame);
            QCOMPARE(shade()->Label4()->text(), player()->Label4()->text());
        }
        QCOMPARE(player()->Label3()->text(), QStringLiteral("02"));
        QCOMPARE(shade()->Label3()->text(), QStringLiteral("01"));
        player()->FramePlayed(13100);
        QCOMPARE(shade()->Label3()->text(), QStringLiteral("02"));
        QCOMPARE(shade()->Label4()->text(), QStringLiteral("10"));
    }

    // Which operations switch the strip's refresher on or off, and which leave it.
    void refresherSwitches_data() {
        QTest::addColumn<QString>("operation");
        QTest::addColumn<bool>("before");
        QTest::addColumn<bool>("after");
        QTest::newRow("player's play") << "play" << false << true;
        QTest::newRow("player's pause") << "pause" << true << false;
        QTest::newRow("player's stop") << "stop" << true << false;
        QTest::newRow("open and play") << "openAndPlay" << true << false;
        QTest::newRow("end of file, repeat on") << "endRepeat" << false << true;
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
        engine->state = 1;
        if (!before)
            shade()->Timer1()->stop();
        showLights(shade()->StatusPlay(), shade()->StatusStop(), true);
        dialogAnswer = QStringLiteral("/music/b.mp3");

        if (operation == "play") {
            player()->Play();
        } else if (operation == "pause") {
            player()->Pause();
        } else if (operation == "stop") {
            player()->Stop();
        } else if (operation == "openAndPlay") {
            player()->OpenAndPlay();
        } else if (operation.startsWith("end")) {
            if (operation == "endRepeat")
                click(onPlayer("Rep"));
            emit engine->PlayEnded();
            QVERIFY(!shade()->StatusPlay()->isShown() && shade()->StatusStop()->isShown());
        } else if (operation == "choose") {
            player()->ChooseMp3File();
        } else if (operation == "shadeStop") {
            shade()->StopBut_Click();
        } else if (operation == "shadePause") {
            shade()->PauseBUT_Click();
        }
        QCOMPARE(shade()->Timer1()->isActive(), after);
    }
};

JORVANE_TEST_MAIN(TestStrip)
#include "test_strip.moc"
