#include "app/Jorvane.h"
#include "desktop/EngineWatch.h"
#include "desktop/MprisService.h"
#include "platform/NotifyIcon.h"
#include "platform/SkinPicture.h"
#include "player/PlayerWindow.h"
#include "strip/StripWindow.h"
#include "tests/support/ProgramFixture.h"
#include "tests/support/TestEnvironment.h"

#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusVariant>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QSignalSpy>
#include <QTimer>
#include <QUrl>
#include <cmath>
#include <limits>

namespace {
const QString Service = QLatin1String(MprisService::ServiceName);
const QString Path = QLatin1String(MprisService::ObjectPath);
const QString Root = QStringLiteral("org.mpris.MediaPlayer2");
const QString Player = QStringLiteral("org.mpris.MediaPlayer2.Player");
const QString Properties = QStringLiteral("org.freedesktop.DBus.Properties");
constexpr float FrameMs = 26.122449f;

qlonglong framesToUs(double frames) {
    return std::llround(frames * double(FrameMs) * 1000.0);
}

// Turns what a{sv} and nested variants arrive as into plain values.
QVariant plain(const QVariant &value) {
    if (value.canConvert<QDBusVariant>())
        return plain(value.value<QDBusVariant>().variant());
    if (value.userType() == qMetaTypeId<QDBusArgument>()) {
        const auto argument = value.value<QDBusArgument>();
        if (argument.currentSignature() == QLatin1String("a{sv}"))
            return qdbus_cast<QVariantMap>(argument);
        return qdbus_cast<QStringList>(argument);
    }
    return value;
}
} // namespace

// What the player announces on the bus, as a client sees it.
class BusSignals : public QObject {
    Q_OBJECT
public:
    QList<QVariantMap> changes;
    QList<qlonglong> seeks;

    // The last announced value of a property, or nothing.
    QVariant last(const QString &name) const {
        for (auto it = changes.crbegin(); it != changes.crend(); ++it)
            if (it->contains(name))
                return plain(it->value(name));
        return {};
    }

public slots:
    void propertiesChanged(const QString &interface, const QVariantMap &changed,
                           const QStringList &) {
        if (interface == Player)
            changes << changed;
    }
    void seeked(qlonglong position) { seeks << position; }
};

class TestMpris : public QObject, ProgramFixture {
    Q_OBJECT

    QProcess m_bus;
    QString m_address;
    QDBusConnection m_client{QString()};
    std::unique_ptr<MprisService> m_service;
    BusSignals m_signals;
    QString m_song;

    PlayerWindow *player() { return app->player(); }

    // A started program with a recording engine, on the bus, the log cleared.
    void started() {
        makeProgram(QString());
        app->start();
        QVERIFY(!app->isEnding());
        app->strip()->window();
        m_service =
            std::make_unique<MprisService>(app->session(), app->player(), app->engineWatch());
        QVERIFY(m_service->registerOn(QDBusConnection::connectToBus(m_address, "player")));
        engine->frameMs = FrameMs;
        // A round trip delivers what an earlier case still had on its way.
        property(Player, QStringLiteral("PlaybackStatus"));
        m_signals.changes.clear();
        m_signals.seeks.clear();
        log.clear();
    }

    // A started program whose song plays, as after the open-and-play step.
    void playing() {
        started();
        player()->takeFileChoice(m_song);
        session()->openAndPlay();
        log.clear();
        QTRY_COMPARE(m_signals.last("PlaybackStatus").toString(), QStringLiteral("Playing"));
    }

    QDBusMessage call(const QString &interface, const QString &method,
                      const QVariantList &arguments = {}) {
        QDBusMessage message = QDBusMessage::createMethodCall(Service, Path, interface, method);
        message.setArguments(arguments);
        return m_client.call(message, QDBus::BlockWithGui, 5000);
    }

    QVariant property(const QString &interface, const QString &name) {
        const QDBusMessage reply = call(Properties, QStringLiteral("Get"), {interface, name});
        if (reply.type() != QDBusMessage::ReplyMessage)
            return {};
        return plain(reply.arguments().value(0));
    }

    void setProperty(const QString &name, const QVariant &value) {
        const QDBusMessage reply = call(Properties, QStringLiteral("Set"),
                                        {Player, name, QVariant::fromValue(QDBusVariant(value))});
        QCOMPARE(reply.type(), QDBusMessage::ReplyMessage);
    }

    // The engine calls since the log was cleared, without the reads of its state.
    QStringList calls() const {
        QStringList result = log;
        result.removeAll(QStringLiteral("State"));
        return result;
    }

    QString trackId() {
        return property(Player, QStringLiteral("Metadata"))
            .toMap()
            .value(QStringLiteral("mpris:trackid"))
            .value<QDBusObjectPath>()
            .path();
    }

private slots:
    void initTestCase() {
        Jorvane::setTerminatorForTesting([this] { ++ends; });

        // A bus of the test's own, so no player of the user's session is ever touched.
        const QString socket = qEnvironmentVariable("XDG_RUNTIME_DIR") + "/test-bus";
        m_bus.start(QStringLiteral("dbus-daemon"),
                    {"--session", "--nofork", "--nopidfile", "--print-address=1",
                     "--address=unix:path=" + socket});
        QVERIFY2(m_bus.waitForReadyRead(10000), "dbus-daemon did not start");
        m_address = QString::fromUtf8(m_bus.readLine().trimmed());
        m_client = QDBusConnection::connectToBus(m_address, QStringLiteral("client"));
        QVERIFY(m_client.isConnected());
        QVERIFY(m_client.connect(Service, Path, Properties, QStringLiteral("PropertiesChanged"),
                                 &m_signals,
                                 SLOT(propertiesChanged(QString, QVariantMap, QStringList))));
        QVERIFY(m_client.connect(Service, Path, Player, QStringLiteral("Seeked"), &m_signals,
                                 SLOT(seeked(qlonglong))));

        m_song = qEnvironmentVariable("XDG_RUNTIME_DIR") + "/Song One.mp3";
        QFile song(m_song);
        QVERIFY(song.open(QIODevice::WriteOnly));
    }

    void cleanupTestCase() {
        QDBusConnection::disconnectFromBus(QStringLiteral("client"));
        QDBusConnection::disconnectFromBus(QStringLiteral("player"));
        m_bus.terminate();
        m_bus.waitForFinished();
    }

    void init() {
        clearStore();
        ends = 0;
        m_signals.changes.clear();
        m_signals.seeks.clear();
    }

    void cleanup() {
        m_service.reset();
        app.reset();
    }

    void rootProperties() {
        started();
        const QDBusMessage reply = call(Properties, QStringLiteral("GetAll"), {Root});
        QCOMPARE(reply.type(), QDBusMessage::ReplyMessage);
        const QVariantMap all = plain(reply.arguments().value(0)).toMap();
        QCOMPARE(all.value("Identity").toString(), QStringLiteral("Jorvane"));
        QCOMPARE(all.value("DesktopEntry").toString(), QStringLiteral("jorvane"));
        QCOMPARE(all.value("CanQuit").toBool(), true);
        QCOMPARE(all.value("CanRaise").toBool(), true);
        QCOMPARE(all.value("HasTrackList").toBool(), false);
        QCOMPARE(plain(all.value("SupportedUriSchemes")).toStringList(), QStringList{"file"});
        QCOMPARE(plain(all.value("SupportedMimeTypes")).toStringList(), QStringList{"audio/mpeg"});
    }

    // Raise brings the player back from the notification area and from the strip.
    void raiseBringsThePlayerBack() {
        started();
        QWidget *window = player()->window();
        player()->minimizeToTray();
        QVERIFY(!window->isVisible());
        QCOMPARE(call(Root, QStringLiteral("Raise")).type(), QDBusMessage::ReplyMessage);
        QVERIFY(window->isVisible());
        QVERIFY(!window->isMinimized());

        player()->stripMode();
        QVERIFY(app->strip()->window()->isVisible());
        call(Root, QStringLiteral("Raise"));
        QVERIFY(window->isVisible());
        QVERIFY(!app->strip()->window()->isVisible());
    }

    void quitIsExitProgram() {
        started();
        QVERIFY(notifyIconForTesting(player()->window(), 1));
        call(Root, QStringLiteral("Quit"));
        QCOMPARE(ends, 1);
        QVERIFY(!notifyIconForTesting(player()->window(), 1));
    }

    void fixedPlayerProperties() {
        started();
        const QDBusMessage reply = call(Properties, QStringLiteral("GetAll"), {Player});
        const QVariantMap all = plain(reply.arguments().value(0)).toMap();
        for (const char *yes : {"CanPlay", "CanPause", "CanSeek", "CanControl"})
            QVERIFY2(all.value(yes).toBool(), yes);
        for (const char *no : {"CanGoNext", "CanGoPrevious"})
            QVERIFY2(all.contains(no) && !all.value(no).toBool(), no);
        for (const char *rate : {"Rate", "MinimumRate", "MaximumRate"})
            QCOMPARE(all.value(rate).toDouble(), 1.0);
        QCOMPARE(all.value("PlaybackStatus").toString(), QStringLiteral("Stopped"));
        QCOMPARE(all.value("Position").toLongLong(), 0);

        // Next, Previous and another rate change nothing.
        call(Player, QStringLiteral("Next"));
        call(Player, QStringLiteral("Previous"));
        setProperty(QStringLiteral("Rate"), 2.0);
        QCOMPARE(property(Player, "Rate").toDouble(), 1.0);
        QCOMPARE(calls(), QStringList());
    }

    // Each request runs the player's own operation, from each state it can meet.
    void transport_data() {
        QTest::addColumn<PlayState>("state");
        QTest::addColumn<QString>("method");
        QTest::addColumn<QStringList>("engineCalls");
        QTest::addColumn<QString>("status");

        const QString open = QStringLiteral("OpenFile(%1,)");
        QTest::newRow("Play when stopped")
            << PlayState::Stopped << "Play" << QStringList{open, "Play"} << "Playing";
        QTest::newRow("Play when playing")
            << PlayState::Playing << "Play" << QStringList{} << "Playing";
        QTest::newRow("Play when paused")
            << PlayState::Paused << "Play" << QStringList{"Pause"} << "Playing";
        QTest::newRow("Pause when playing")
            << PlayState::Playing << "Pause" << QStringList{"Pause"} << "Paused";
        QTest::newRow("Pause when paused")
            << PlayState::Paused << "Pause" << QStringList{} << "Paused";
        QTest::newRow("Pause when stopped")
            << PlayState::Stopped << "Pause" << QStringList{} << "Stopped";
        QTest::newRow("PlayPause when playing")
            << PlayState::Playing << "PlayPause" << QStringList{"Pause"} << "Paused";
        QTest::newRow("PlayPause when paused")
            << PlayState::Paused << "PlayPause" << QStringList{"Pause"} << "Playing";
        QTest::newRow("PlayPause when stopped")
            << PlayState::Stopped << "PlayPause" << QStringList{open, "Play"} << "Playing";
        QTest::newRow("Stop when playing")
            << PlayState::Playing << "Stop" << QStringList{"Stop"} << "Stopped";
    }

    void transport() {
        QFETCH(PlayState, state);
        QFETCH(QString, method);
        QFETCH(QStringList, engineCalls);
        QFETCH(QString, status);
        playing();
        if (state == PlayState::Paused)
            player()->pause();
        else if (state == PlayState::Stopped)
            player()->stop();
        log.clear();

        QCOMPARE(call(Player, method).type(), QDBusMessage::ReplyMessage);
        engineCalls.replaceInStrings(QStringLiteral("%1"), m_song);
        QCOMPARE(calls(), engineCalls);
        QCOMPARE(property(Player, "PlaybackStatus").toString(), status);
        QTRY_COMPARE(m_signals.last("PlaybackStatus").toString(), status);
        // The lights follow as they do for the buttons.
        if (status == QLatin1String("Paused"))
            QVERIFY(player()->control<SkinPicture>("pause-pressed")->isShown());
        if (status != QLatin1String("Playing")) {
            QVERIFY(playerControl("light-stopped")->isShown());
            QVERIFY(!playerControl("light-playing")->isShown());
        }
    }

    void metadataFromTheTagOrTheFileName() {
        started();
        QCOMPARE(trackId(), QLatin1String(MprisService::NoTrack));
        engine->title = QStringLiteral("Clear Water");
        engine->artist = QStringLiteral("The Rivers");
        engine->album = QStringLiteral("Delta");
        player()->takeFileChoice(m_song);
        session()->openAndPlay();
        QTRY_VERIFY(m_signals.last("Metadata").isValid());
        const QVariantMap tagged = property(Player, "Metadata").toMap();
        QCOMPARE(tagged.value("xesam:title").toString(), QStringLiteral("Clear Water"));
        QCOMPARE(plain(tagged.value("xesam:artist")).toStringList(), QStringList{"The Rivers"});
        QCOMPARE(tagged.value("xesam:album").toString(), QStringLiteral("Delta"));
        QCOMPARE(tagged.value("mpris:length").toLongLong(), framesToUs(9000));
        QCOMPARE(tagged.value("xesam:url").toString(),
                 QUrl::fromLocalFile(m_song).toString(QUrl::FullyEncoded));
        QCOMPARE(m_signals.last("Metadata").toMap().value("xesam:title").toString(),
                 QStringLiteral("Clear Water"));
        const QString firstId = tagged.value("mpris:trackid").value<QDBusObjectPath>().path();
        QVERIFY(firstId.startsWith(QLatin1String("/org/mpris/MediaPlayer2/jorvane/track/")));

        // Another file without a tag: its name is the title, and the track id is new.
        const QString other = qEnvironmentVariable("XDG_RUNTIME_DIR") + "/untagged.mp3";
        QFile(other).open(QIODevice::WriteOnly);
        engine->title.clear();
        engine->artist.clear();
        engine->album.clear();
        player()->takeFileChoice(other);
        session()->openAndPlay();
        const QVariantMap untagged = property(Player, "Metadata").toMap();
        QCOMPARE(untagged.value("xesam:title").toString(), QStringLiteral("untagged.mp3"));
        QVERIFY(!untagged.contains("xesam:artist"));
        QVERIFY(!untagged.contains("xesam:album"));
        QVERIFY(trackId() != firstId);
        QTRY_COMPARE(m_signals.last("Metadata").toMap().value("xesam:title").toString(),
                     QStringLiteral("untagged.mp3"));
    }

    // The position is the frame heard; every seek, from the bus or the buttons, is
    // announced, and nothing else is.
    void positionAndSeeks() {
        playing();
        emit engine->FramePlayed(100);
        QCOMPARE(property(Player, "Position").toLongLong(), framesToUs(100));

        call(Player, QStringLiteral("Seek"), {qlonglong(5'000'000)});
        QCOMPARE(calls(), QStringList{"Seek(291)"});
        QTRY_COMPARE(m_signals.seeks, QList<qlonglong>{framesToUs(291)});
        QCOMPARE(property(Player, "Position").toLongLong(), framesToUs(291));

        // Past the end there is no next track, so it is ignored, however far the offset
        // reaches from where the player is; before the start is the start.
        constexpr qlonglong Most = std::numeric_limits<qlonglong>::max();
        constexpr qlonglong Least = std::numeric_limits<qlonglong>::min();
        for (const auto &[offset, expected] :
             {std::pair(qlonglong(1'000'000'000'000), QStringList()),
              std::pair(Most, QStringList()), std::pair(Most - 1, QStringList()),
              std::pair(qlonglong(-1'000'000'000), QStringList{"Seek(0)"}),
              std::pair(Least, QStringList{"Seek(0)"})}) {
            log.clear();
            call(Player, QStringLiteral("Seek"), {offset});
            QVERIFY2(calls() == expected, QByteArray::number(offset).constData());
        }
        log.clear();

        const QDBusObjectPath id(trackId());
        const QDBusObjectPath otherId(QStringLiteral("/org/mpris/MediaPlayer2/jorvane/track/999"));
        for (const auto &[track, at] :
             {std::pair(otherId, qlonglong(10'000'000)), std::pair(id, qlonglong(-1)),
              std::pair(id, framesToUs(9000) + 1)}) {
            const QDBusMessage reply =
                call(Player, QStringLiteral("SetPosition"), {QVariant::fromValue(track), at});
            QCOMPARE(reply.type(), QDBusMessage::ReplyMessage);
        }
        QCOMPARE(calls(), QStringList());
        call(Player, QStringLiteral("SetPosition"),
             {QVariant::fromValue(id), qlonglong(10'000'000)});
        QCOMPARE(calls(), QStringList{"Seek(383)"});
        // Announced: 291, the start twice, 383.
        QTRY_COMPARE(m_signals.seeks.size(), 4);
        QCOMPARE(m_signals.seeks.last(), framesToUs(383));

        // The jump button is a seek too.
        emit engine->FramePlayed(500);
        session()->jumpForward();
        QTRY_COMPARE(m_signals.seeks.size(), 5);
        QCOMPARE(m_signals.seeks.last(), framesToUs(610));

        // Playing on is never announced.
        const int announced = m_signals.changes.size();
        for (int frame = 611; frame < 700; ++frame)
            emit engine->FramePlayed(frame);
        QTest::qWait(100);
        QCOMPARE(m_signals.changes.size(), announced);
        QCOMPARE(m_signals.seeks.size(), 5);
    }

    void seeksWithNothingPlayingAreIgnored() {
        started();
        call(Player, QStringLiteral("Seek"), {qlonglong(1'000'000)});
        call(Player, QStringLiteral("SetPosition"),
             {QVariant::fromValue(QDBusObjectPath(QLatin1String(MprisService::NoTrack))),
              qlonglong(0)});
        QCOMPARE(calls(), QStringList());
    }

    void openUriPlaysLikeAChosenFile() {
        playing();
        openDelay()->stop();
        const QString other = qEnvironmentVariable("XDG_RUNTIME_DIR") + "/next song.mp3";
        QFile(other).open(QIODevice::WriteOnly);
        // Spelt as people write it, with a blank.
        const QDBusMessage reply = call(Player, QStringLiteral("OpenUri"), {"file://" + other});
        QCOMPARE(reply.type(), QDBusMessage::ReplyMessage);
        QCOMPARE(session()->currentFile(), other);
        QCOMPARE(calls(), QStringList{"Stop"});
        QVERIFY(openDelay()->isActive());
    }

    void openUriRefusesWhatIsNoFile_data() {
        QTest::addColumn<QString>("uri");
        QTest::newRow("web address") << "http://example.com/a.mp3";
        QTest::newRow("missing file") << "file:///no/such/folder/a.mp3";
        QTest::newRow("folder") << QUrl::fromLocalFile(QDir::tempPath()).toString();
        QTest::newRow("not an address") << "::::";
        QTest::newRow("empty") << "";
    }

    void openUriRefusesWhatIsNoFile() {
        QFETCH(QString, uri);
        playing();
        const QDBusMessage reply = call(Player, QStringLiteral("OpenUri"), {uri});
        QCOMPARE(reply.type(), QDBusMessage::ErrorMessage);
        QCOMPARE(reply.errorName(), QStringLiteral("org.freedesktop.DBus.Error.InvalidArgs"));
        QCOMPARE(session()->currentFile(), m_song);
        QCOMPARE(calls(), QStringList());
    }

    // 0.0 to 1.0 lands on the twenty steps of 5 and takes the volume step's path.
    void volume_data() {
        QTest::addColumn<double>("volume");
        QTest::addColumn<int>("level");
        QTest::newRow("half") << 0.5 << 50;
        QTest::newRow("between steps") << 0.33 << 35;
        QTest::newRow("silent") << 0.0 << 0;
        QTest::newRow("above full") << 1.7 << 100;
        QTest::newRow("below silent") << -0.5 << 0;
    }

    void volume() {
        QFETCH(double, volume);
        QFETCH(int, level);
        started();
        player()->setVolumeLevel(70);
        log.clear();
        setProperty(QStringLiteral("Volume"), volume);
        QCOMPARE(calls(), QStringList{QStringLiteral("SetVolume(%1,%1)").arg(level)});
        QCOMPARE(session()->volumeRight(), level);
        QCOMPARE(session()->volumeLeft(), level);
        QCOMPARE(session()->level(), level);
        for (int i = 1; i <= 20; ++i)
            QCOMPARE(volumeSegment(i)->isShown(), i <= level / 5);
        QCOMPARE(property(Player, "Volume").toDouble(), level / 100.0);
        QTRY_COMPARE(m_signals.last("Volume").toDouble(), level / 100.0);
    }

    void volumeButtonIsAnnounced() {
        started();
        player()->volumeDownStep();
        QTRY_COMPARE(m_signals.last("Volume").toDouble(), 0.95);
    }

    // Without a bus the service stays away and the player plays as before.
    void noSessionBus() {
        started();
        MprisService offBus(app->session(), app->player(), app->engineWatch());
        QVERIFY(!offBus.registerOn(QDBusConnection(QStringLiteral("no such connection"))));
        // The name is held by the first service.
        QVERIFY(!offBus.registerOn(QDBusConnection::connectToBus(m_address, "second")));
        player()->takeFileChoice(m_song);
        session()->openAndPlay();
        QCOMPARE(offBus.playbackStatus(), QStringLiteral("Playing"));
        QDBusConnection::disconnectFromBus(QStringLiteral("second"));
    }
};

JORVANE_TEST_MAIN(TestMpris)
#include "test_mpris.moc"
