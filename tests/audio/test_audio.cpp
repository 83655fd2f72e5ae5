
#include "app/Jorvane.h"
#include "engine/PeakTap.h"
#include "platform/Mixer.h"
#include "platform/MixerLookup.h"
#include "platform/SeekTrack.h"
#include "platform/SkinLabel.h"
#include "platform/SkinPicture.h"
#include "player/LevelMeterBox.h"
#include "player/PlayerWindow.h"
#include "settings/PreferencesWindow.h"
#include "tests/support/ProgramFixture.h"
#include "tests/support/SoundServerRequirement.h"
#include "tests/support/TestEnvironment.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPainter>
#include <QTimer>
#include <chrono>
#include <optional>
#include <vector>

// The volume buttons and steps with their segment bar, and the level meter from the mixer
// lookup to the figures on screen. The engine is a recording fake; the meter reads the real mixer
// layer, fed by a peak tap the test fills.
class TestAudio : public QObject, ProgramFixture {
    Q_OBJECT

    std::optional<PeakTap> tap;

    PlayerWindow *player() { return app->player(); }

    // A complete start-up; the peak meter is found when a tap exists at that time.
    void start() {
        makeProgram(QString());
        app->start();
        log.clear();
    }

    // What the engine sounds now, as the mixer's peak meter will read it.
    void sound(qint16 sample) {
        const std::vector<int16_t> samples(2048, sample);
        tap->restart(44100);
        tap->append(samples.data(), static_cast<long long>(samples.size()), 1);
        tap->setHeard(static_cast<long long>(samples.size()), true);
    }

    void setBar(int lit) {
        for (int i = 1; i <= 20; ++i)
            volumeSegment(i)->setShown(i <= lit);
    }

    // The number of segments lit from v1 up, or -1 when the lit ones do not start at v1.
    int bar() {
        int lit = 0;
        while (lit < 20 && volumeSegment(lit + 1)->isShown())
            ++lit;
        for (int i = lit + 1; i <= 20; ++i) {
            if (volumeSegment(i)->isShown())
                return -1;
        }
        return lit;
    }

    QImage meterPicture() { return playerControl<LevelMeterBox>("levelMeter")->grab().toImage(); }

    int pixelsOf(const QImage &image, const QColor &color) {
        int count = 0;
        for (int y = 0; y < image.height(); ++y) {
            for (int x = 0; x < image.width(); ++x)
                count += image.pixelColor(x, y) == color;
        }
        return count;
    }

    void pressOn(QWidget *target, Qt::MouseButton button) {
        QTest::mousePress(player()->window()->windowHandle(), button, {},
                          target->mapTo(player()->window(), target->rect().center()));
    }

    // Released far from the pressed button, over the window's background.
    void releaseElsewhere(Qt::MouseButton button) {
        QTest::mouseRelease(player()->window()->windowHandle(), button, {}, QPoint(40, 150));
    }

private slots:
    void initTestCase() {
        HMIXER probe = 0;
        SKIP_WITHOUT_SOUND_SERVER(mixerOpen(&probe, 0, 0, 0, 0) == MMSYSERR_NOERROR,
                                  "Start-up and the meter need a mixer: run with the private "
                                  "sound server of test.sh.");
        Jorvane::setTerminatorForTesting([] {});
    }

    void init() {
        tap.emplace();
        sound(0);
        start();
    }

    void cleanup() {
        app.reset();
        tap.reset();
    }

    // ----- volume -----

    void volumeStep_data() {
        QTest::addColumn<int>("delta");
        // The level read back after the last change; -1 when start-up ended before the
        // volume was first set.
        QTest::addColumn<int>("lastReadBack");
        QTest::addColumn<short>("engineLevel");
        QTest::addColumn<bool>("keep");
        QTest::addColumn<int>("barBefore");
        QTest::addColumn<QString>("call");
        QTest::addColumn<QString>("readBack");
        QTest::addColumn<int>("barAfter");

        QTest::newRow("up from 15") << 5 << 15 << short(15) << false << 3 << "SetVolume(20,20)"
                                    << "20" << 4;
        QTest::newRow("down from 25") << -5 << 25 << short(25) << false << 5 << "SetVolume(20,20)"
                                      << "20" << 4;
        QTest::newRow("up from 95 is an ordinary step")
            << 5 << 95 << short(95) << false << 19 << "SetVolume(100,100)"
            << "100" << 20;
        QTest::newRow("down from 5 is an ordinary step")
            << -5 << 5 << short(5) << false << 1 << "SetVolume(0,0)"
            << "0" << 0;
        QTest::newRow("up at 100") << 5 << 100 << short(100) << false << 20 << "SetVolume(100,100)"
                                   << "100" << 20;
        QTest::newRow("down at 0") << -5 << 0 << short(0) << false << 0 << "SetVolume(0,0)"
                                   << "0" << 0;
        QTest::newRow("up above 95 lights the whole bar")
            << 5 << 96 << short(96) << false << 3 << "SetVolume(100,100)"
            << "100" << 20;
        QTest::newRow("down below 5 hides the whole bar")
            << -5 << 4 << short(4) << false << 3 << "SetVolume(0,0)"
            << "0" << 0;
        QTest::newRow("boundary by the last read-back, level by the engine")
            << 5 << 60 << short(100) << false << 12 << "SetVolume(105,105)"
            << "100" << 20;
        QTest::newRow("read-back no multiple of 5 leaves the bar")
            << 5 << 37 << short(37) << false << 7 << "SetVolume(42,42)"
            << "42" << 7;
        QTest::newRow("a refused level shows as the level kept")
            << 5 << 40 << short(50) << true << 3 << "SetVolume(55,55)"
            << "50" << 10;
        QTest::newRow("before the volume was set the step goes by the engine's level")
            << -5 << -1 << short(100) << false << 20 << "SetVolume(95,95)"
            << "95" << 19;
    }

    void volumeStep() {
        QFETCH(int, delta);
        QFETCH(int, lastReadBack);
        QFETCH(short, engineLevel);
        QFETCH(bool, keep);
        QFETCH(int, barBefore);
        QFETCH(QString, call);
        QFETCH(QString, readBack);
        QFETCH(int, barAfter);

        if (lastReadBack < 0) {
            setMixerAvailable(false);
            start();
            setMixerAvailable(true);
            QVERIFY(!session()->volumeRight());
        } else {
            engine->volumeLeft = engine->volumeRight = short(lastReadBack);
            session()->setVolume(lastReadBack);
        }
        engine->volumeLeft = engine->volumeRight = engineLevel;
        engine->keepsVolume = keep;
        setBar(barBefore);
        log.clear();

        if (delta > 0)
            player()->volumeUpStep();
        else
            player()->volumeDownStep();

        QCOMPARE(log, QStringList{call});
        QCOMPARE(session()->volumeRight(), readBack.toInt());
        QCOMPARE(session()->volumeLeft(), readBack.toInt());
        QCOMPARE(bar(), barAfter);
    }

    void volumeBar_data() {
        QTest::addColumn<int>("level");
        QTest::addColumn<int>("lit");
        QTest::newRow("0") << 0 << 0;
        QTest::newRow("5") << 5 << 1;
        QTest::newRow("55") << 55 << 11;
        QTest::newRow("100") << 100 << 20;
        QTest::newRow("7 unchanged") << 7 << 6;
        QTest::newRow("-5 unchanged") << -5 << 6;
        QTest::newRow("105 unchanged") << 105 << 6;
    }

    void volumeBar() {
        QFETCH(int, level);
        QFETCH(int, lit);
        setBar(6);
        player()->showVolumeBar(level);
        QCOMPARE(bar(), lit);
    }

    void startUpSetsFullVolume() {
        QCOMPARE(session()->volumeRight(), 100);
        QCOMPARE(session()->volumeLeft(), 100);
        QCOMPARE(bar(), 20);
    }

    void volumeButtons_data() {
        QTest::addColumn<bool>("up");
        QTest::addColumn<Qt::MouseButton>("button");
        QTest::newRow("up, left button") << true << Qt::LeftButton;
        QTest::newRow("up, right button") << true << Qt::RightButton;
        QTest::newRow("down, left button") << false << Qt::LeftButton;
        QTest::newRow("down, right button") << false << Qt::RightButton;
    }

    // The press makes one step at once, however short the click; the pressed picture shows
    // and the step timer runs while the button is held.
    void volumeButtons() {
        QFETCH(bool, up);
        QFETCH(Qt::MouseButton, button);
        auto *normal = player()->control<SkinPicture>(up ? "volume-up" : "volume-down");
        auto *pressed =
            player()->control<SkinPicture>(up ? "volume-up-pressed" : "volume-down-pressed");
        QTimer *timer = up ? playerControl<QTimer>("volumeUpRepeat")
                           : playerControl<QTimer>("volumeDownRepeat");
        QVERIFY(normal->isShown() && !pressed->isShown());
        session()->setVolume(50);
        log.clear();

        pressOn(normal, button);
        QVERIFY(!normal->isShown());
        QVERIFY(pressed->isShown());
        QVERIFY(timer->isActive());
        QCOMPARE(timer->interval(), 50);

        releaseElsewhere(button);
        QVERIFY(normal->isShown());
        QVERIFY(!pressed->isShown());
        QVERIFY(!timer->isActive());
        QVERIFY(!playerControl<QTimer>("volumeUpRepeat")->isActive() &&
                !playerControl<QTimer>("volumeDownRepeat")->isActive());
        QCOMPARE(log, QStringList{up ? "SetVolume(55,55)" : "SetVolume(45,45)"});
        QCOMPARE(bar(), up ? 11 : 9);
    }

    // The press is the first step and each tick of the held button one more.
    void holdingUpFromZeroReachesFullInTwentySteps() {
        engine->volumeLeft = engine->volumeRight = 0;
        session()->setVolume(0);
        log.clear();
        setBar(0);
        pressOn(player()->control<SkinPicture>("volume-up"), Qt::LeftButton);

        QStringList expected{QStringLiteral("SetVolume(5,5)")};
        QCOMPARE(bar(), 1);
        for (int level = 10; level <= 100; level += 5) {
            player()->volumeUpStep();
            expected << QStringLiteral("SetVolume(%1,%1)").arg(level);
            QCOMPARE(bar(), level / 5);
        }
        player()->volumeUpStep();
        expected << QStringLiteral("SetVolume(100,100)");
        QCOMPARE(log, expected);
        QCOMPARE(bar(), 20);
        QCOMPARE(session()->volumeRight(), 100);
        releaseElsewhere(Qt::LeftButton);
    }

    // ----- level meter: mixer lookup -----

    void findMixerControl() {
        HMIXER mixer = 0;
        QCOMPARE(mixerOpen(&mixer, 0, 0, 0, 0), MMSYSERR_NOERROR);
        MIXERCONTROL control;
        QVERIFY(FindMixerControl(mixer, MIXERLINE_COMPONENTTYPE_SRC_WAVEOUT,
                                 MIXERCONTROL_CONTROLTYPE_PEAKMETER, control));
        QCOMPARE(control.dwControlType, MIXERCONTROL_CONTROLTYPE_PEAKMETER);

        MIXERCONTROL untouched;
        untouched.dwControlID = 77;
        untouched.cMultipleItems = 78;
        const auto same = [&untouched](const MIXERCONTROL &c) {
            return c.dwControlID == 77 && c.cMultipleItems == 78 && c.dwControlType == 0;
        };
        MIXERCONTROL other = untouched;
        QVERIFY(!FindMixerControl(mixer, 0x1004, MIXERCONTROL_CONTROLTYPE_PEAKMETER, other));
        QVERIFY(same(other));
        QVERIFY(!FindMixerControl(mixer, MIXERLINE_COMPONENTTYPE_SRC_WAVEOUT, 0x50030001, other));
        QVERIFY(same(other));

        tap.reset();
        QVERIFY(!FindMixerControl(mixer, MIXERLINE_COMPONENTTYPE_SRC_WAVEOUT,
                                  MIXERCONTROL_CONTROLTYPE_PEAKMETER, other));
        QVERIFY(same(other));
    }

    void prepareLevelMeter_data() {
        QTest::addColumn<bool>("withTap");
        QTest::newRow("peak meter found") << true;
        QTest::newRow("no peak meter") << false;
    }

    void prepareLevelMeter() {
        QFETCH(bool, withTap);
        if (!withTap)
            tap.reset();
        HMIXER mixer = 0;
        QCOMPARE(mixerOpen(&mixer, 0, 0, 0, 0), MMSYSERR_NOERROR);
        MIXERCONTROL control;
        MIXERCONTROLDETAILS details;
        std::int32_t value = 0;
        QCOMPARE(PrepareLevelMeter(mixer, control, details, &value), withTap);
        QCOMPARE(details.cbStruct, 24u);
        QCOMPARE(details.cChannels, 1u);
        QCOMPARE(details.cbDetails, 4u);
        QCOMPARE(details.paDetails, static_cast<void *>(&value));

        // The player's start-up keeps the result as its found flag.
        start();
        QCOMPARE(session()->peakMeterFound(), withTap);
    }

    void noPeakMeterDrawsNothing() {
        tap.reset();
        start();
        player()->m_traceX = 300;
        const QImage before = meterPicture();
        player()->drawMeterFigure();
        QCOMPARE(player()->m_traceX, 300);
        QCOMPARE(meterPicture(), before);
    }

    // A silent figure of the meter between two files leaves the volume the user set for
    // the next file.
    void meterLeavesTheVolumeForTheNextFile() {
        session()->setVolume(50);
        player()->drawMeterFigure();
        session()->startWith(QStringLiteral("/music/a.mp3"));
        log.clear();
        runOpenStep();
        QVERIFY2(log.filter(QStringLiteral("SetVolume")).isEmpty(), qPrintable(log.join(' ')));
        QCOMPARE(engine->volumeRight, short(50));
        QCOMPARE(bar(), 10);
    }

    // ----- level meter: the tick -----

    void meterTick_data() {
        QTest::addColumn<int>("reading");
        QTest::addColumn<QString>("step");
        QTest::addColumn<int>("traceX");
        QTest::addColumn<double>("y");
        QTest::addColumn<int>("nextX");

        QTest::newRow("silence at the top") << 0 << "30" << 300 << 0.0 << 330;
        QTest::newRow("peak of 29000") << 29000 << "30" << 300 << 400.0 << 330;
        QTest::newRow("-32768 made positive")
            << -32768 << "30" << 300 << 32768 / 29000.0 * 400 << 330;
        QTest::newRow("negative reading") << -1450 << "30" << 300 << 20.0 << 330;
        QTest::newRow("2760 is drawn, then 2790") << 0 << "30" << 2760 << 0.0 << 2790;
        QTest::newRow("2790 wraps to 0") << 0 << "30" << 2790 << 0.0 << 0;
        QTest::newRow("step 2.5 from 0, half to even") << 0 << "2.5" << 0 << 0.0 << 2;
        QTest::newRow("step 2.5 from 2, half to even") << 0 << "2.5" << 2 << 0.0 << 4;
        QTest::newRow("step 2.5 from 1, half up to even") << 0 << "2.5" << 1 << 0.0 << 4;
        QTest::newRow("blanks around the number") << 0 << " 30 " << 300 << 0.0 << 330;
        QTest::newRow("Error leaves the position") << 0 << "Error" << 300 << 0.0 << 300;
        QTest::newRow("empty text leaves the position") << 0 << "" << 300 << 0.0 << 300;
        QTest::newRow("negative step moves left") << 0 << "-30" << 0 << 0.0 << -30;
        QTest::newRow("negative step never wraps") << 0 << "-30" << -3000 << 0.0 << -3030;
    }

    void meterTick() {
        QFETCH(int, reading);
        QFETCH(QString, step);
        QFETCH(int, traceX);
        QFETCH(double, y);
        QFETCH(int, nextX);
        sound(static_cast<qint16>(reading));
        app->preferences()->meterStepField()->setText(step);
        player()->m_traceX = traceX;

        player()->drawMeterFigure();
        QCOMPARE(player()->m_traceLastY, static_cast<float>(y));
        QCOMPARE(player()->m_traceX, nextX);
    }

    // Figures join the last end to the new one, 50 twips to the left, in the meter colour.
    void figuresOnScreen() {
        const QColor green(0, 255, 0);
        QCOMPARE(pixelsOf(meterPicture(), green), 0);

        // The first figure after start begins at (-50, 0), along the top edge.
        player()->drawMeterFigure();
        QImage picture = meterPicture();
        QCOMPARE(picture.pixelColor(0, 0), green);
        QCOMPARE(pixelsOf(picture, green), 1);

        // A full-scale peak draws near the bottom edge: about 452 of 495 twips.
        player()->m_traceX = 600;
        sound(-32768);
        player()->drawMeterFigure();
        picture = meterPicture();
        QCOMPARE(picture.pixelColor(40, 30), green);
        QCOMPARE(pixelsOf(picture.copy(35, 0, 3, 1), green), 1);
        QCOMPARE(picture.pixelColor(40, 31), picture.pixelColor(100, 31));

        // The tick that reaches 2800 clears the picture in the same tick.
        player()->m_traceX = 2790;
        player()->drawMeterFigure();
        QCOMPARE(player()->m_traceX, 0);
        QCOMPARE(pixelsOf(meterPicture(), green), 0);
    }

    void meterColourFromThePreferences() {
        app->preferences()->meterColourList()->setCurrentIndex(7);
        app->preferences()->applyColorSettings();
        player()->m_traceX = 300;
        player()->drawMeterFigure();
        QCOMPARE(meterPicture().pixelColor(20, 0), QColor(255, 255, 255));
    }

    // Figures waiting to go into the box's backing image and figures already in it make one
    // picture: a run of figures past the waiting limit, with a change of colour on the way,
    // comes out at every point as the same lines drawn into a transparent layer laid over
    // the bare grid.
    void waitingAndSettledFiguresMakeOnePicture() {
        auto *box = playerControl<LevelMeterBox>("levelMeter");
        const QImage grid = meterPicture();
        QImage layer(grid.size(), QImage::Format_ARGB32_Premultiplied);
        layer.fill(Qt::transparent);
        // Left of the rate signs, which lie over the box from 2760 twips on.
        constexpr int figures = 2 * LevelMeterBox::MostFiguresWaiting + 5;
        constexpr int stride = 20;
        for (int i = 0; i < figures; ++i) {
            if (i == LevelMeterBox::MostFiguresWaiting - 3)
                box->setForeColor(QColor(255, 255, 0));
            const QLineF line(i * stride, (i * 37) % 450, i * stride + 50, (i * 53) % 450);
            box->drawFigure(line.x1(), line.y1(), line.x2(), line.y2());
            {
                QPainter painter(&layer);
                painter.setPen(QPen(box->ForeColor(), 1.0, Qt::SolidLine, Qt::SquareCap));
                painter.drawLine(QLineF(line.p1() / 15, line.p2() / 15));
            }
            if (i % 9 == 0 || i == figures - 1) {
                QImage expected = grid;
                QPainter(&expected).drawImage(0, 0, layer);
                QVERIFY2(meterPicture() == expected, qPrintable(QString::number(i)));
            }
        }
    }

    // Figures drawn several in one wake-up come out as one figure per tick would draw the
    // same peaks: each reads the 16 ms heard up to its own moment.
    void batchEqualsOneFigurePerTick() {
        const std::vector<qint16> peaks{1000, 29000, -32768, 0, 12000, 5000, 20000};
        player()->m_traceX = 2700;
        for (qint16 peak : peaks) {
            sound(peak);
            player()->drawMeterFigure();
        }
        const QImage oneByOne = meterPicture();
        const qint32 traceX = player()->m_traceX;
        const float lastY = player()->m_traceLastY;

        playerControl<LevelMeterBox>("levelMeter")->Cls();
        player()->m_traceX = 2700;
        player()->m_traceLastY = 0;
        // 2000 frames a second: one 32-frame block of the tap is one figure's 16 ms.
        constexpr int period = 32;
        tap->restart(2000);
        for (qint16 peak : peaks) {
            const std::vector<int16_t> samples(period, peak);
            tap->append(samples.data(), period, 1);
        }
        const auto now = std::chrono::steady_clock::now();
        tap->setHeard(period * static_cast<long long>(peaks.size()), true);
        player()->m_nextFigureAt = now - std::chrono::milliseconds(16) * (peaks.size() - 1);
        player()->drawDueFigures(std::chrono::seconds(1));

        QCOMPARE(player()->m_traceX, traceX);
        QCOMPARE(player()->m_traceLastY, lastY);
        QCOMPARE(meterPicture(), oneByOne);
    }

    // While the window is hidden its drawing timers do not wake the program; shown again,
    // the clock, the thumb, the marquee and the meter are up to date at once.
    void hiddenWindowCatchesUpWhenShown() {
        player()->window()->show();
        QVERIFY(QTest::qWaitForWindowExposed(player()->window()));
        session()->startWith(QStringLiteral("/music/x.mp3"));
        runOpenStep();
        sound(16000);
        player()->m_marqueeText = QStringLiteral("0123456789");
        player()->m_traceX = 0;
        const QString line = playerControl<SkinLabel>("titleMarquee")->text();

        player()->window()->hide();
        for (QTimer *timer :
             {playerControl<QTimer>("marqueeTimer"), playerControl<QTimer>("glowTimer"),
              playerControl<QTimer>("levelMeterTimer")}) {
            QVERIFY(timer->isActive());
            QVERIFY(timer->remainingTime() > 60 * 1000);
        }
        emit engine->FramePlayed(2400);
        QTest::qWait(450);
        QCOMPARE(player()->m_traceX, 0);
        QCOMPARE(playerControl<SkinLabel>("titleMarquee")->text(), line);

        player()->window()->show();
        QCOMPARE(playerControl<QTimer>("levelMeterTimer")->interval(), 100);
        QCOMPARE(playerControl<QTimer>("marqueeTimer")->interval(), 100);
        // About 450 ms: four marquee steps and 28 figures of 30 twips, give or take one.
        QVERIFY2(player()->m_traceX >= 27 * 30 && player()->m_traceX <= 32 * 30,
                 qPrintable(QString::number(player()->m_traceX)));
        QVERIFY(player()->m_marqueeText.startsWith(QLatin1Char('4')) ||
                player()->m_marqueeText.startsWith(QLatin1Char('5')));
        QCOMPARE(playerControl<SkinLabel>("clockMinutes")->text(), QStringLiteral("01"));
        QCOMPARE(playerControl<SkinLabel>("clockSeconds")->text(), QStringLiteral("01"));
        QCOMPARE(playerControl<SeekTrack>("seekBar")->thumbLeft(), 250.0);
    }

    void stopKeepsTheTraceEndOfFileClearsIt() {
        session()->startWith(QStringLiteral("/music/x.mp3"));
        runOpenStep();
        QVERIFY(playerControl<QTimer>("levelMeterTimer")->isActive());
        QCOMPARE(playerControl<QTimer>("levelMeterTimer")->interval(), 100);
        player()->m_traceX = 300;
        player()->drawMeterFigure();
        const int drawn = pixelsOf(meterPicture(), QColor(0, 255, 0));
        QVERIFY(drawn > 0);

        player()->stop();
        QVERIFY(!playerControl<QTimer>("levelMeterTimer")->isActive());
        QCOMPARE(pixelsOf(meterPicture(), QColor(0, 255, 0)), drawn);
        // The trace goes on from where it stopped.
        QCOMPARE(player()->m_traceX, 330);

        runOpenStep();
        session()->playEnded();
        QVERIFY(!playerControl<QTimer>("levelMeterTimer")->isActive());
        QCOMPARE(pixelsOf(meterPicture(), QColor(0, 255, 0)), 0);
        QCOMPARE(player()->m_traceX, 330);
    }

    void meterFollowsTheVuSetting() {
        PreferencesWindow *pref = app->preferences();
        session()->startWith(QStringLiteral("/music/x.mp3"));
        runOpenStep();
        QVERIFY(playerControl<QTimer>("levelMeterTimer")->isActive());

        // Unchecking alone leaves it running; closing the preferences stops it.
        pref->levelMeterBox()->setCheckState(Qt::Unchecked);
        QVERIFY(playerControl<QTimer>("levelMeterTimer")->isActive());
        pref->closePreferences();
        QVERIFY(!playerControl<QTimer>("levelMeterTimer")->isActive());

        pref->levelMeterBox()->setCheckState(Qt::Unchecked);
        runOpenStep();
        QVERIFY(!playerControl<QTimer>("levelMeterTimer")->isActive());
        pref->levelMeterBox()->setCheckState(Qt::PartiallyChecked);
        runOpenStep();
        QVERIFY(!playerControl<QTimer>("levelMeterTimer")->isActive());
    }

    // An edited step that was never applied goes when the preferences window closes: the
    // meter takes the stored step again, without a figure re-creating the window.
    void closedPreferencesGiveTheMeterTheStoredStep() {
        app->preferences()->meterStepField()->setText(QStringLiteral("100"));
        player()->m_traceX = 300;
        player()->drawMeterFigure();
        QCOMPARE(player()->m_traceX, 400);
        app->preferences()->Unload();
        player()->drawMeterFigure();
        QCOMPARE(player()->m_traceX, 430);
        QVERIFY(!app->preferences()->isLoaded());
    }
};

JORVANE_TEST_MAIN(TestAudio)
#include "test_audio.moc"
