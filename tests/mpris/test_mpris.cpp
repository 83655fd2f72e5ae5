/*
 * Runs the player's MPRIS service against a dbus-daemon started for the test and checks it as a
 * bus client would: root properties, Raise and Quit, transport from each play state, abilities,
 * metadata, positions and seeks, OpenUri, Volume, LoopStatus, Shuffle, and Next and Previous.
 * started() builds the program and registers the service on its own "player" connection. m_client,
 * on the "client" connection, makes the calls and records PropertiesChanged and Seeked in
 * m_signals. Engine calls are compared through the log that calls() filters, and cleanup() drops
 * the service before the program.
 */
#include "app/Jorvane.h"
#include "desktop/EngineWatch.h"
#include "desktop/Mp3FileCheck.h"
#include "desktop/MprisService.h"
#include "engine/Mp3Tags.h"
#include "platform/CommonDialog.h"
#include "platform/NotifyIcon.h"
#include "platform/SkinPicture.h"
#include "player/PlayerWindow.h"
#include "playlist/Playlist.h"
#include "strip/StripWindow.h"
#include "tests/support/ProgramFixture.h"
#include "tests/support/TestEnvironment.h"

#include <QAction>
#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusVariant>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QProcess>
#include <QSignalSpy>
#include <QTimer>
#include <QUrl>
#include <QXmlStreamReader>
#include <cmath>
#include <limits>

namespace {
const QString Service = QLatin1String(MprisService::ServiceName);
const QString Path = QLatin1String(MprisService::ObjectPath);
const QString Root = QStringLiteral("org.mpris.MediaPlayer2");
const QString Player = QStringLiteral("org.mpris.MediaPlayer2.Player");
const QString Properties = QStringLiteral("org.freedesktop.DBus.Properties");
// Milliseconds per MPEG frame, given to the engine in started(). framesToUs and every expected
// position use the same value, so the two stay in step.
constexpr float FrameMs = 26.122449f;

// The header of one MPEG-1 layer III frame: 128 kbps, 44.1 kHz, joint stereo.
const QByteArray FrameHeader("\xFF\xFB\x90\x64", 4);

// A file of the given bytes, made or replaced.
void writeFile(const QString &path, const QByteArray &bytes) {
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(bytes);
}

// An ID3v2.3 tag holding one picture frame (APIC) of the given type, then one MPEG frame.
QByteArray taggedWithPicture(const QByteArray &picture, char type) {
    // The APIC body holds text encoding byte 0, the MIME type and its NUL, the picture type, an
    // empty description ended by NUL, and then the picture data.
    const QByteArray body = QByteArray(1, '\0') + "image/png" + QByteArray(1, '\0') +
                            QByteArray(1, type) + QByteArray(1, '\0') + picture;
    QByteArray frame = "APIC";
    // The ID3v2.3 frame size is a plain big-endian 32-bit count of the body, followed by two zero
    // flag bytes.
    for (int shift : {24, 16, 8, 0})
        frame += char((body.size() >> shift) & 0xFF);
    frame += QByteArray(2, '\0') + body;
    // The tag header gives version 3, revision 0 and no flags.
    QByteArray tag = QByteArray("ID3\x03\x00\x00", 6);
    // The tag size is sync-safe, with seven bits per byte, so each byte is masked to 0x7F.
    for (int shift : {21, 14, 7, 0})
        tag += char((frame.size() >> shift) & 0x7F);
    // The MPEG frame header and 400 zero bytes follow, so the file holds a frame after the tag.
    return tag + frame + FrameHeader + QByteArray(400, '\0');
}

// Converts a frame count to whole microseconds, rounded to the nearest one; 100 frames is about
// 2.61 s.
qlonglong framesToUs(double frames) {
    return std::llround(frames * double(FrameMs) * 1000.0);
}

// Turns what a{sv} and nested variants arrive as into plain values.
QVariant plain(const QVariant &value) {
    // Unwraps variants recursively, so a value nested in several QDBusVariant layers ends up as
    // its content.
    if (value.canConvert<QDBusVariant>())
        return plain(value.value<QDBusVariant>().variant());
    if (value.userType() == qMetaTypeId<QDBusArgument>()) {
        const auto argument = value.value<QDBusArgument>();
        // Dictionaries become a QVariantMap. Any other structured argument is read as a string
        // list, which covers the artist list and the URI scheme and MIME type lists checked here.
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
    // Each PropertiesChanged payload of the Player interface, oldest first.
    QList<QVariantMap> changes;
    // Each Seeked position in microseconds, oldest first.
    QList<qlonglong> seeks;

    // The last announced value of a property, or nothing.
    QVariant last(const QString &name) const {
        // Searches from the newest change back, so a property announced twice reports its latest
        // value.
        for (auto it = changes.crbegin(); it != changes.crend(); ++it)
            if (it->contains(name))
                return plain(it->value(name));
        return {};
    }

public slots:
    void propertiesChanged(const QString &interface, const QVariantMap &changed,
                           const QStringList &) {
        // Changes of other interfaces are dropped, so last() sees only player properties.
        if (interface == Player)
            changes << changed;
    }
    void seeked(qlonglong position) { seeks << position; }
};

class TestMpris : public QObject, ProgramFixture {
    Q_OBJECT

    QProcess m_bus;
    // The bus address printed by dbus-daemon, used by both the client and the service connection.
    QString m_address;
    // Names no connection until initTestCase connects it to the test bus.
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
        // The service gets a connection of its own, named "player", apart from the client's, so
        // every call passes through the daemon as it would from another process.
        QVERIFY(m_service->registerOn(QDBusConnection::connectToBus(m_address, "player")));
        // Positions then convert with the same frame length as framesToUs.
        engine->frameMs = FrameMs;
        // A round trip delivers what an earlier case still had on its way.
        property(Player, QStringLiteral("PlaybackStatus"));
        // Cleared after the round trip, so each case starts with only its own announcements and
        // engine calls.
        m_signals.changes.clear();
        m_signals.seeks.clear();
        log.clear();
    }

    // A started program whose song plays, as after the open-and-play step.
    void playing() {
        started();
        // takeFileChoice chooses the song, and runOpenStep runs the delayed open that plays it.
        player()->takeFileChoice(m_song);
        runOpenStep();
        log.clear();
        // Waiting for this announcement keeps it from arriving in the middle of the case's own
        // checks.
        QTRY_COMPARE(m_signals.last("PlaybackStatus").toString(), QStringLiteral("Playing"));
    }

    // A started program whose list is three songs, the first of them playing.
    QStringList playingList() {
        started();
        // The three songs are empty files in the runtime folder; opening each one for writing
        // creates it.
        const QString folder = qEnvironmentVariable("XDG_RUNTIME_DIR");
        const QStringList songs = {folder + "/first.mp3", folder + "/second.mp3",
                                   folder + "/third.mp3"};
        for (const QString &song : songs)
            QFile(song).open(QIODevice::WriteOnly);
        player()->takeDroppedFiles(songs);
        runOpenStep();
        log.clear();
        return songs;
    }

    // The option menu's item of this name.
    QAction *menuItem(const char *name) {
        return player()->optionsMenu()->findChild<QAction *>(QLatin1String(name));
    }

    QDBusMessage call(const QString &interface, const QString &method,
                      const QVariantList &arguments = {}) {
        QDBusMessage message = QDBusMessage::createMethodCall(Service, Path, interface, method);
        message.setArguments(arguments);
        // BlockWithGui runs an event loop, without user input, while it waits, so the service
        // living in this same process can answer. 5000 ms bounds the wait.
        return m_client.call(message, QDBus::BlockWithGui, 5000);
    }

    QVariant property(const QString &interface, const QString &name) {
        const QDBusMessage reply = call(Properties, QStringLiteral("Get"), {interface, name});
        // An error reply gives an invalid QVariant, which reads as false, 0 or an empty string.
        if (reply.type() != QDBusMessage::ReplyMessage)
            return {};
        return plain(reply.arguments().value(0));
    }

    void setProperty(const QString &name, const QVariant &value) {
        // Set takes the value wrapped in a variant, and a refused set fails the case here.
        const QDBusMessage reply = call(Properties, QStringLiteral("Set"),
                                        {Player, name, QVariant::fromValue(QDBusVariant(value))});
        QCOMPARE(reply.type(), QDBusMessage::ReplyMessage);
    }

    // The engine calls since the log was cleared, without the reads of its state.
    QStringList calls() const {
        QStringList result = log;
        // Drops every State entry, so only the operations a request runs are compared.
        result.removeAll(QStringLiteral("State"));
        return result;
    }

    QString trackId() {
        // Gives an empty path when no metadata or no track id comes back.
        return property(Player, QStringLiteral("Metadata"))
            .toMap()
            .value(QStringLiteral("mpris:trackid"))
            .value<QDBusObjectPath>()
            .path();
    }

private slots:
    void initTestCase() {
        // Ending the program only counts in ends, so Quit can be tested without ending the test
        // run.
        Jorvane::setTerminatorForTesting([this] { ++ends; });

        // A bus of the test's own, so no player of the user's session is ever touched.
        const QString socket = qEnvironmentVariable("XDG_RUNTIME_DIR") + "/test-bus";
        // --print-address=1 writes the address on standard output, where it is read as the first
        // line below. --nofork keeps the daemon itself as this child process, so cleanupTestCase
        // can end it.
        m_bus.start(QStringLiteral("dbus-daemon"),
                    {"--session", "--nofork", "--nopidfile", "--print-address=1",
                     "--address=unix:path=" + socket});
        QVERIFY2(m_bus.waitForReadyRead(10000), "dbus-daemon did not start");
        m_address = QString::fromUtf8(m_bus.readLine().trimmed());
        m_client = QDBusConnection::connectToBus(m_address, QStringLiteral("client"));
        QVERIFY(m_client.isConnected());
        // QDBusConnection::connect takes the slot as a SLOT() signature, and both subscriptions
        // filter on the service's name and path.
        QVERIFY(m_client.connect(Service, Path, Properties, QStringLiteral("PropertiesChanged"),
                                 &m_signals,
                                 SLOT(propertiesChanged(QString, QVariantMap, QStringList))));
        QVERIFY(m_client.connect(Service, Path, Player, QStringLiteral("Seeked"), &m_signals,
                                 SLOT(seeked(qlonglong))));

        // An empty file, made once for all cases. Its name has a blank, which the xesam:url check
        // expects percent-encoded.
        m_song = qEnvironmentVariable("XDG_RUNTIME_DIR") + "/Song One.mp3";
        QFile song(m_song);
        QVERIFY(song.open(QIODevice::WriteOnly));
    }

    void cleanupTestCase() {
        // Both named connections are dropped before the daemon is ended.
        QDBusConnection::disconnectFromBus(QStringLiteral("client"));
        QDBusConnection::disconnectFromBus(QStringLiteral("player"));
        m_bus.terminate();
        m_bus.waitForFinished();
    }

    void init() {
        clearStore();
        // ends counts only the Quit requests of the case about to run.
        ends = 0;
        m_signals.changes.clear();
        m_signals.seeks.clear();
    }

    void cleanup() {
        // The service, built from the program's session, player and engine watch, is released
        // before the program.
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
        // Lists arrive as structured arguments inside the map, so plain() is applied to them
        // again.
        QCOMPARE(plain(all.value("SupportedUriSchemes")).toStringList(), QStringList{"file"});
        QCOMPARE(plain(all.value("SupportedMimeTypes")).toStringList(), QStringList{"audio/mpeg"});
    }

    // Raise brings the player back from the notification area and from the strip.
    void raiseBringsThePlayerBack() {
        started();
        QWidget *window = player()->window();
        // minimizeToTray hides the window and leaves the player in the notification area.
        player()->minimizeToTray();
        QVERIFY(!window->isVisible());
        QCOMPARE(call(Root, QStringLiteral("Raise")).type(), QDBusMessage::ReplyMessage);
        QVERIFY(window->isVisible());
        QVERIFY(!window->isMinimized());

        // In strip mode the strip is shown. Raise must hide it again and show the player.
        player()->stripMode();
        QVERIFY(app->strip()->window()->isVisible());
        call(Root, QStringLiteral("Raise"));
        QVERIFY(window->isVisible());
        QVERIFY(!app->strip()->window()->isVisible());
    }

    void quitIsExitProgram() {
        started();
        // The notification icon exists before Quit and is gone after it, while ends shows that the
        // program asked to end exactly once.
        QVERIFY(notifyIconForTesting(player()->window(), 1));
        call(Root, QStringLiteral("Quit"));
        QCOMPARE(ends, 1);
        QVERIFY(!notifyIconForTesting(player()->window(), 1));
    }

    void playerPropertiesWithNothingChosen() {
        started();
        const QDBusMessage reply = call(Properties, QStringLiteral("GetAll"), {Player});
        const QVariantMap all = plain(reply.arguments().value(0)).toMap();
        QVERIFY(all.value("CanControl").toBool());
        // Each key must be present and false, not just missing, since a missing key would also
        // read as false.
        for (const char *no : {"CanGoNext", "CanGoPrevious", "CanPlay", "CanPause", "CanSeek"})
            QVERIFY2(all.contains(no) && !all.value(no).toBool(), no);
        for (const char *rate : {"Rate", "MinimumRate", "MaximumRate"})
            QCOMPARE(all.value(rate).toDouble(), 1.0);
        QCOMPARE(all.value("PlaybackStatus").toString(), QStringLiteral("Stopped"));
        QCOMPARE(all.value("Position").toLongLong(), 0);

        // With an empty list Next and Previous change nothing; nor does another rate.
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

        // %1 stands for the song's path, which transport() fills in.
        const QString open = QStringLiteral("OpenForPlaying(%1)");
        QTest::newRow("Play when stopped")
            << PlayState::Stopped << "Play" << QStringList{open, "Play"} << "Playing";
        QTest::newRow("Play when playing")
            << PlayState::Playing << "Play" << QStringList{} << "Playing";
        // From Paused, Play resumes through the engine's Pause call.
        QTest::newRow("Play when paused")
            << PlayState::Paused << "Play" << QStringList{"Pause"} << "Playing";
        QTest::newRow("Pause when playing")
            << PlayState::Playing << "Pause" << QStringList{"Pause"} << "Paused";
        QTest::newRow("Pause when paused")
            << PlayState::Paused << "Pause" << QStringList{} << "Paused";
        // Pause does nothing when stopped, and the status stays Stopped.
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
        // Every row starts playing and then reaches its state through the window's own pause or
        // stop.
        playing();
        if (state == PlayState::Paused)
            player()->pause();
        else if (state == PlayState::Stopped)
            player()->stop();
        // The pause or stop calls are cleared, so only the request's own calls are compared.
        log.clear();

        QCOMPARE(call(Player, method).type(), QDBusMessage::ReplyMessage);
        // Completes any open the request started before the log is compared; the rows that start
        // from Stopped expect Play after the open.
        engine->finishOpen();
        engineCalls.replaceInStrings(QStringLiteral("%1"), m_song);
        QCOMPARE(calls(), engineCalls);
        // The status is first read back and then awaited as an announcement.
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

    // Play needs a chosen file; Pause and seeks a file that plays or is paused. Each change
    // is announced.
    void abilitiesFollowTheFileAndTheState() {
        started();
        const auto abilities = [this] {
            return QList<bool>{property(Player, "CanPlay").toBool(),
                               property(Player, "CanPause").toBool(),
                               property(Player, "CanSeek").toBool()};
        };
        const auto announced = [this] {
            return QList<bool>{m_signals.last("CanPlay").toBool(),
                               m_signals.last("CanPause").toBool(),
                               m_signals.last("CanSeek").toBool()};
        };
        // With nothing chosen there is no ability, and a chosen file allows Play before it is even
        // opened.
        QCOMPARE(abilities(), QList<bool>({false, false, false}));
        player()->takeFileChoice(m_song);
        QCOMPARE(abilities(), QList<bool>({true, false, false}));
        QTRY_VERIFY(m_signals.last("CanPlay").toBool());
        runOpenStep();
        QCOMPARE(abilities(), QList<bool>({true, true, true}));
        QTRY_COMPARE(announced(), QList<bool>({true, true, true}));
        // Paused keeps all three abilities, while Stopped with a file keeps only Play.
        player()->pause();
        QCOMPARE(abilities(), QList<bool>({true, true, true}));
        player()->stop();
        QCOMPARE(abilities(), QList<bool>({true, false, false}));
        QTRY_COMPARE(announced(), QList<bool>({true, false, false}));
    }

    // A picture in the tag is written once to the cache folder and named in the metadata;
    // a file without one has no artUrl.
    void metadataNamesTheCoverPicture() {
        const QString cache = qEnvironmentVariable("XDG_RUNTIME_DIR") + "/cache";
        // The cover cache goes under a folder in the runtime directory, and the variable is unset
        // again at the end.
        qputenv("XDG_CACHE_HOME", QFile::encodeName(cache));
        const QByteArray picture("\x89PNG picture bytes", 18);
        const QString covered = qEnvironmentVariable("XDG_RUNTIME_DIR") + "/covered song.mp3";
        // Type 3: the front cover.
        writeFile(covered, taggedWithPicture(picture, 3));
        // The engine reads the tag, picture included, when it opens the file.
        const Mp3Tags tags = Mp3Tags::read(covered);
        QCOMPARE(tags.picture, picture);
        started();
        // From here on the engine reports the tag's picture and MIME type.
        engine->picture = tags.picture;
        engine->pictureMimeType = tags.pictureMimeType;
        player()->takeFileChoice(covered);
        runOpenStep();
        const QString url = property(Player, "Metadata").toMap().value("mpris:artUrl").toString();
        // The URL must point inside the jorvane folder of that cache.
        QVERIFY2(url.startsWith(QUrl::fromLocalFile(cache + "/jorvane/").toString()),
                 qPrintable(url));
        // Turns the URL back into a path and checks that the file holds exactly the picture bytes.
        QFile written(QUrl(url).toLocalFile());
        QVERIFY(written.open(QIODevice::ReadOnly));
        QCOMPARE(written.readAll(), picture);
        // The folder is its owner's alone.
        const QFileDevice::Permissions others = QFile::ReadGroup | QFile::WriteGroup |
                                                QFile::ExeGroup | QFile::ReadOther |
                                                QFile::WriteOther | QFile::ExeOther;
        QCOMPARE(QFileInfo(cache + "/jorvane").permissions() & others, QFileDevice::Permissions());

        // With the picture cleared, choosing the untagged song must drop artUrl from the metadata.
        engine->picture.clear();
        engine->pictureMimeType.clear();
        player()->takeFileChoice(m_song);
        runOpenStep();
        QVERIFY(!property(Player, "Metadata").toMap().contains("mpris:artUrl"));
        qunsetenv("XDG_CACHE_HOME");
    }

    // A bus request never waits on the user: with nothing chosen Play and PlayPause are
    // ignored, where the window's Play button asks for a file.
    void playWithNothingChosenAsksNobody() {
        started();
        int questions = 0;
        // Counts each dialog and answers as a cancel would, with no file.
        CommonDialog::setScriptForTesting([&questions](const CommonDialog &, CommonDialog::Mode) {
            ++questions;
            return std::optional<QString>();
        });
        for (const char *method : {"Play", "PlayPause"})
            QCOMPARE(call(Player, QLatin1String(method)).type(), QDBusMessage::ReplyMessage);
        QCOMPARE(questions, 0);
        QCOMPARE(calls(), QStringList());
        // No delayed open was scheduled either.
        QVERIFY(!openDelay()->isActive());
        // The window's Play, by contrast, asks once.
        player()->play();
        QCOMPARE(questions, 1);
        // Clears the script, so later cases meet no scripted dialogs.
        CommonDialog::setScriptForTesting({});
    }

    // Clients ask for Position; introspection must not promise PropertiesChanged for it.
    void introspectionSaysPositionIsNotAnnounced() {
        started();
        const QDBusMessage reply = call(QStringLiteral("org.freedesktop.DBus.Introspectable"),
                                        QStringLiteral("Introspect"));
        QCOMPARE(reply.type(), QDBusMessage::ReplyMessage);
        QXmlStreamReader xml(reply.arguments().value(0).toString());
        QString interface, property;
        QMap<QString, QString> emits;
        QStringList properties;
        // Walks the XML while remembering the current interface and the last Player property, so
        // an annotation is tied to the property it follows.
        while (!xml.atEnd()) {
            xml.readNext();
            if (!xml.isStartElement())
                continue;
            const auto name = xml.attributes().value(QLatin1String("name")).toString();
            if (xml.name() == QLatin1String("interface"))
                interface = name;
            else if (xml.name() == QLatin1String("property") && interface == Player)
                properties << (property = name);
            else if (xml.name() == QLatin1String("annotation") &&
                     name == QLatin1String("org.freedesktop.DBus.Property.EmitsChangedSignal"))
                emits.insert(property, xml.attributes().value(QLatin1String("value")).toString());
        }
        QVERIFY(!xml.hasError());
        // Position must carry the annotation with the value false.
        QCOMPARE(emits.value(QStringLiteral("Position")), QStringLiteral("false"));
        // Announced properties carry no annotation at all, so the default, that their changes are
        // signalled, applies.
        for (const char *announced : {"PlaybackStatus", "Metadata", "Volume", "CanPlay"}) {
            QVERIFY2(properties.contains(QLatin1String(announced)), announced);
            QVERIFY2(!emits.contains(QLatin1String(announced)), announced);
        }
    }

    void metadataFromTheTagOrTheFileName() {
        started();
        // Before any file is chosen, the track id is the NoTrack path.
        QCOMPARE(trackId(), QLatin1String(MprisService::NoTrack));
        engine->title = QStringLiteral("Clear Water");
        engine->artist = QStringLiteral("The Rivers");
        engine->album = QStringLiteral("Delta");
        player()->takeFileChoice(m_song);
        runOpenStep();
        // Waits for the announcement before reading, so the last comparison looks at the same
        // metadata.
        QTRY_VERIFY(m_signals.last("Metadata").isValid());
        const QVariantMap tagged = property(Player, "Metadata").toMap();
        QCOMPARE(tagged.value("xesam:title").toString(), QStringLiteral("Clear Water"));
        QCOMPARE(plain(tagged.value("xesam:artist")).toStringList(), QStringList{"The Rivers"});
        QCOMPARE(tagged.value("xesam:album").toString(), QStringLiteral("Delta"));
        // The length is 9000 frames expressed in microseconds, about 235.1 s.
        QCOMPARE(tagged.value("mpris:length").toLongLong(), framesToUs(9000));
        // The URL is fully encoded, so the blank in the song's name appears percent-encoded.
        QCOMPARE(tagged.value("xesam:url").toString(),
                 QUrl::fromLocalFile(m_song).toString(QUrl::FullyEncoded));
        QCOMPARE(m_signals.last("Metadata").toMap().value("xesam:title").toString(),
                 QStringLiteral("Clear Water"));
        const QString firstId = tagged.value("mpris:trackid").value<QDBusObjectPath>().path();
        QVERIFY(firstId.startsWith(QLatin1String("/org/mpris/MediaPlayer2/jorvane/track/")));

        // Another file without a tag: its name is the title, and the track id is new.
        const QString other = qEnvironmentVariable("XDG_RUNTIME_DIR") + "/untagged.mp3";
        // An empty file, created only for its name.
        QFile(other).open(QIODevice::WriteOnly);
        engine->title.clear();
        engine->artist.clear();
        engine->album.clear();
        player()->takeFileChoice(other);
        runOpenStep();
        const QVariantMap untagged = property(Player, "Metadata").toMap();
        // With no title in the tag, the file name, extension included, becomes the title.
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
        // The position follows FramePlayed, and frame 100 is about 2.61 s.
        emit engine->FramePlayed(100);
        QCOMPARE(property(Player, "Position").toLongLong(), framesToUs(100));

        // Seek is relative: 5 s is about 191.4 frames, so from frame 100 the target rounds to
        // frame 291.
        call(Player, QStringLiteral("Seek"), {qlonglong(5'000'000)});
        QCOMPARE(calls(), QStringList{"Seek(291)"});
        // One Seeked announcement arrives, at frame 291 in microseconds.
        QTRY_COMPARE(m_signals.seeks, QList<qlonglong>{framesToUs(291)});
        QCOMPARE(property(Player, "Position").toLongLong(), framesToUs(291));

        // Past the end of the only track there is no next one, so it is ignored, however
        // far the offset reaches from where the player is; before the start is the start.
        constexpr qlonglong Most = std::numeric_limits<qlonglong>::max();
        constexpr qlonglong Least = std::numeric_limits<qlonglong>::min();
        // Each offset is tried from frame 291. Added to the position, the largest ones exceed the
        // qlonglong range, yet every forward one must still count as past the end, while both
        // negative ones clamp to Seek(0).
        for (const auto &[offset, expected] :
             {std::pair(qlonglong(1'000'000'000'000), QStringList()),
              std::pair(Most, QStringList()), std::pair(Most - 1, QStringList()),
              std::pair(qlonglong(-1'000'000'000), QStringList{"Seek(0)"}),
              std::pair(Least, QStringList{"Seek(0)"})}) {
            // Cleared for each offset, so each expectation covers exactly one call.
            log.clear();
            call(Player, QStringLiteral("Seek"), {offset});
            QVERIFY2(calls() == expected, QByteArray::number(offset).constData());
        }
        log.clear();

        const QDBusObjectPath id(trackId());
        const QDBusObjectPath otherId(QStringLiteral("/org/mpris/MediaPlayer2/jorvane/track/999"));
        // Three refused requests: a track id other than the current one, a position before the
        // start, and one past the length. Each gets a normal reply but makes no engine call.
        for (const auto &[track, at] :
             {std::pair(otherId, qlonglong(10'000'000)), std::pair(id, qlonglong(-1)),
              std::pair(id, framesToUs(9000) + 1)}) {
            const QDBusMessage reply =
                call(Player, QStringLiteral("SetPosition"), {QVariant::fromValue(track), at});
            QCOMPARE(reply.type(), QDBusMessage::ReplyMessage);
        }
        QCOMPARE(calls(), QStringList());
        // SetPosition is absolute: 10 s is about 382.8 frames, which rounds to 383.
        call(Player, QStringLiteral("SetPosition"),
             {QVariant::fromValue(id), qlonglong(10'000'000)});
        QCOMPARE(calls(), QStringList{"Seek(383)"});
        // Announced: 291, the start twice, 383.
        QTRY_COMPARE(m_signals.seeks.size(), 4);
        QCOMPARE(m_signals.seeks.last(), framesToUs(383));

        // The jump button is a seek too.
        emit engine->FramePlayed(500);
        // From frame 500, the jump is announced at frame 610.
        session()->jumpForward();
        QTRY_COMPARE(m_signals.seeks.size(), 5);
        QCOMPARE(m_signals.seeks.last(), framesToUs(610));

        // Playing on is never announced.
        const int announced = m_signals.changes.size();
        // Frames 611 to 699 are ordinary play and must change neither count.
        for (int frame = 611; frame < 700; ++frame)
            emit engine->FramePlayed(frame);
        // Gives any announcement time to arrive before counting.
        QTest::qWait(100);
        QCOMPARE(m_signals.changes.size(), announced);
        QCOMPARE(m_signals.seeks.size(), 5);
    }

    void seeksWithNothingPlayingAreIgnored() {
        started();
        // With nothing playing, neither a seek nor a SetPosition to NoTrack reaches the engine.
        call(Player, QStringLiteral("Seek"), {qlonglong(1'000'000)});
        call(Player, QStringLiteral("SetPosition"),
             {QVariant::fromValue(QDBusObjectPath(QLatin1String(MprisService::NoTrack))),
              qlonglong(0)});
        QCOMPARE(calls(), QStringList());
    }

    void openUriPlaysLikeAChosenFile_data() {
        QTest::addColumn<QString>("prefix");
        QTest::addColumn<QByteArray>("start");
        // Both spellings of a local file URI are accepted.
        QTest::newRow("no host") << "file://" << FrameHeader;
        QTest::newRow("localhost") << "file://localhost" << FrameHeader;
        // An ID3v2 tag of 2000 bytes (size 15 * 128 + 80), then the frame.
        QTest::newRow("after a tag") << "file://"
                                     << QByteArray("ID3\x03\x00\x00\x00\x00\x0F\x50", 10) +
                                            QByteArray(2000, '\0') + FrameHeader;
    }
    void openUriPlaysLikeAChosenFile() {
        QFETCH(QString, prefix);
        QFETCH(QByteArray, start);
        playing();
        // Stops the open step left over from playing(), so the check at the end sees only a delay
        // that OpenUri itself started.
        openDelay()->stop();
        const QString other = qEnvironmentVariable("XDG_RUNTIME_DIR") + "/next song.mp3";
        // The file starts with the row's bytes and is padded with 400 zeros.
        writeFile(other, start + QByteArray(400, '\0'));
        // Spelt as people write it, with a blank.
        const QDBusMessage reply = call(Player, QStringLiteral("OpenUri"), {prefix + other});
        QCOMPARE(reply.type(), QDBusMessage::ReplyMessage);
        // The session switches to the new file at once.
        QCOMPARE(session()->currentFile(), other);
        // Added to the list behind the song that plays, it was queued to follow it first.
        QCOMPARE(calls(), QStringList({"QueueNext(" + other + ")", "Stop"}));
        // The open itself waits on the delay, as it does for a chosen file.
        QVERIFY(openDelay()->isActive());
    }

    void openUriRefusesWhatIsNoFile_data() {
        const QString folder = qEnvironmentVariable("XDG_RUNTIME_DIR");
        // Begins with a RIFF/WAVE header, so the file is no MPEG file whatever its name says.
        const QByteArray wave =
            QByteArray("RIFF\x24\x00\x00\x00WAVEfmt ", 16) + QByteArray(400, '\0');
        writeFile(folder + "/tone.wav", wave);
        writeFile(folder + "/wave named.mp3", wave);
        writeFile(folder + "/free format.mp3", QByteArray("\xFF\xFB\x00\x64", 4));
        // The frame lies beyond the part of the file that is read.
        writeFile(folder + "/late.mp3", QByteArray(Mp3FileCheck::SearchBytes, '\0') + FrameHeader);
        QTest::addColumn<QString>("uri");
        QTest::newRow("WAV file") << QUrl::fromLocalFile(folder + "/tone.wav").toString();
        QTest::newRow("WAV named .mp3")
            << QUrl::fromLocalFile(folder + "/wave named.mp3").toString();
        QTest::newRow("free-format header")
            << QUrl::fromLocalFile(folder + "/free format.mp3").toString();
        QTest::newRow("frame too far in") << QUrl::fromLocalFile(folder + "/late.mp3").toString();
        QTest::newRow("other host") << "file://elsewhere" + folder + "/tone.wav";
        QTest::newRow("web address") << "http://example.com/a.mp3";
        QTest::newRow("missing file") << "file:///no/such/folder/a.mp3";
        // A folder rather than a file.
        QTest::newRow("folder") << QUrl::fromLocalFile(QDir::tempPath()).toString();
        QTest::newRow("not an address") << "::::";
        QTest::newRow("empty") << "";
    }

    void openUriRefusesWhatIsNoFile() {
        QFETCH(QString, uri);
        playing();
        const QDBusMessage reply = call(Player, QStringLiteral("OpenUri"), {uri});
        // Every row ends in InvalidArgs, with the current file and the engine left as they were.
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
        // Starting at 70, a level no row expects, so each row must change it.
        player()->setVolumeLevel(70);
        log.clear();
        setProperty(QStringLiteral("Volume"), volume);
        // Both channels get the same level.
        QCOMPARE(calls(), QStringList{QStringLiteral("SetVolume(%1,%1)").arg(level)});
        QCOMPARE(session()->volumeRight(), level);
        QCOMPARE(session()->volumeLeft(), level);
        // Segment i is lit up to level / 5, so 35 lights seven segments.
        for (int i = 1; i <= 20; ++i)
            QCOMPARE(volumeSegment(i)->isShown(), i <= level / 5);
        // The level is read back as a fraction of 100.
        QCOMPARE(property(Player, "Volume").toDouble(), level / 100.0);
        QTRY_COMPARE(m_signals.last("Volume").toDouble(), level / 100.0);
    }

    void volumeButtonIsAnnounced() {
        started();
        player()->volumeDownStep();
        // One step of 5 down gives 0.95, so the level before the step was 100.
        QTRY_COMPARE(m_signals.last("Volume").toDouble(), 0.95);
    }

    // Next and Previous move through the list as the menu's items do; what they can reach
    // is announced as it changes.
    void nextAndPreviousMoveThroughTheList() {
        const QStringList songs = playingList();
        const auto reach = [this] {
            return QList<bool>{property(Player, "CanGoNext").toBool(),
                               property(Player, "CanGoPrevious").toBool()};
        };
        const auto announced = [this] {
            return QList<bool>{m_signals.last("CanGoNext").toBool(),
                               m_signals.last("CanGoPrevious").toBool()};
        };
        // On the first of three songs, only Next can reach anything.
        QCOMPARE(reach(), QList<bool>({true, false}));
        QTRY_COMPARE(announced(), QList<bool>({true, false}));

        // Next walks to the second song and then the third, each time stopping and then opening
        // for play.
        for (int row : {1, 2}) {
            log.clear();
            QCOMPARE(call(Player, QStringLiteral("Next")).type(), QDBusMessage::ReplyMessage);
            QCOMPARE(calls().mid(0, 2),
                     QStringList({"Stop", "OpenForPlaying(" + songs[row] + ")"}));
            // finishOpen completes the open, after which the session names the new song.
            engine->finishOpen();
            QCOMPARE(session()->currentFile(), songs[row]);
        }
        QCOMPARE(reach(), QList<bool>({false, true}));
        QTRY_COMPARE(announced(), QList<bool>({false, true}));
        log.clear();
        // At the last song Next has nothing to reach and calls nothing.
        call(Player, QStringLiteral("Next"));
        QCOMPARE(calls(), QStringList());

        // Previous, early in the third song, goes to the second.
        call(Player, QStringLiteral("Previous"));
        engine->finishOpen();
        QCOMPARE(session()->currentFile(), songs[1]);
        QCOMPARE(reach(), QList<bool>({true, true}));
        // With more than a few seconds heard, Previous goes back to the track's start.
        emit engine->FramePlayed(200);
        log.clear();
        call(Player, QStringLiteral("Previous"));
        QCOMPARE(calls(), QStringList{"Seek(0)"});
        QCOMPARE(session()->currentFile(), songs[1]);
    }

    // A seek past the end of the track goes on to the next one, however far it reaches.
    void seekPastTheEndGoesToTheNextTrack_data() {
        QTest::addColumn<qlonglong>("offset");
        // One microsecond past the 9000-frame length.
        QTest::newRow("just past the end") << framesToUs(9000) + 1;
        QTest::newRow("the largest offset") << std::numeric_limits<qlonglong>::max();
    }
    void seekPastTheEndGoesToTheNextTrack() {
        QFETCH(qlonglong, offset);
        const QStringList songs = playingList();
        // From the first song the seek opens the second instead of seeking, and the log must hold
        // no Seek at all.
        call(Player, QStringLiteral("Seek"), {offset});
        QCOMPARE(calls().mid(0, 2), QStringList({"Stop", "OpenForPlaying(" + songs[1] + ")"}));
        QVERIFY(!calls().join(' ').contains("Seek("));
    }

    // LoopStatus is the Repeat button ("Track", which wins) and the list's repeat
    // ("Playlist"); writing one sets what it names, the button and menu mark following.
    void loopStatus_data() {
        QTest::addColumn<bool>("repeatBefore");
        QTest::addColumn<bool>("repeatAllBefore");
        QTest::addColumn<QString>("written");
        QTest::addColumn<bool>("repeat");
        QTest::addColumn<bool>("repeatAll");
        QTest::addColumn<QString>("read");
        QTest::newRow("Track") << false << false << "Track" << true << false << "Track";
        QTest::newRow("Playlist") << false << false << "Playlist" << false << true << "Playlist";
        QTest::newRow("None ends both") << true << true << "None" << false << false << "None";
        QTest::newRow("Track over the list's repeat")
            << false << true << "Track" << true << true << "Track";
        QTest::newRow("Playlist turns the button off")
            << true << false << "Playlist" << false << true << "Playlist";
        // An unknown value leaves both the button and the list's repeat as they were, so Playlist
        // is still read.
        QTest::newRow("an unknown status changes nothing")
            << false << true << "Sometimes" << false << true << "Playlist";
    }
    void loopStatus() {
        QFETCH(bool, repeatBefore);
        QFETCH(bool, repeatAllBefore);
        QFETCH(QString, written);
        QFETCH(bool, repeat);
        QFETCH(bool, repeatAll);
        QFETCH(QString, read);
        started();
        // The window's repeat and the list's repeat are set directly, before the bus write.
        session()->setRepeat(repeatBefore);
        session()->playlist()->setRepeatAll(repeatAllBefore);
        setProperty(QStringLiteral("LoopStatus"), written);
        QCOMPARE(session()->repeat(), repeat);
        QCOMPARE(session()->playlist()->repeatAll(), repeatAll);
        QCOMPARE(property(Player, "LoopStatus").toString(), read);
        QTRY_COMPARE(m_signals.last("LoopStatus").toString(), read);
        // The Repeat button's two pictures and the menu's mark must match the state.
        QCOMPARE(playerControl("repeat-on")->isShown(), repeat);
        QCOMPARE(playerControl("repeat-off")->isShown(), !repeat);
        QCOMPARE(menuItem("repeatAll")->isChecked(), repeatAll);
    }

    // What the window changes is announced: the Repeat button, the menu's Repeat List
    // and Shuffle, and what a longer list lets Next reach.
    void windowChangesAreAnnounced() {
        started();
        QCOMPARE(property(Player, "Shuffle").toBool(), false);
        QCOMPARE(property(Player, "LoopStatus").toString(), QStringLiteral("None"));
        // Triggering the menu item toggles shuffle, and the change is announced.
        menuItem("shuffle")->trigger();
        QTRY_COMPARE(m_signals.last("Shuffle"), QVariant(true));
        QCOMPARE(property(Player, "Shuffle").toBool(), true);
        menuItem("repeatAll")->trigger();
        QTRY_COMPARE(m_signals.last("LoopStatus").toString(), QStringLiteral("Playlist"));
        // Turning the Repeat button on over the list's repeat reads as Track.
        session()->setRepeat(true);
        QTRY_COMPARE(m_signals.last("LoopStatus").toString(), QStringLiteral("Track"));
        menuItem("shuffle")->trigger();
        QTRY_COMPARE(m_signals.last("Shuffle"), QVariant(false));

        // A bus write of Shuffle also checks the menu item.
        setProperty(QStringLiteral("Shuffle"), true);
        QVERIFY(session()->playlist()->shuffle());
        QVERIFY(menuItem("shuffle")->isChecked());

        session()->playlist()->setRepeatAll(false);
        session()->setRepeat(false);
        QTRY_COMPARE(m_signals.last("LoopStatus").toString(), QStringLiteral("None"));
        // Two entries let Next reach the second one.
        player()->takeDroppedFiles({m_song, m_song});
        QTRY_VERIFY(m_signals.last("CanGoNext").toBool());
    }

    // Each entry of the list is its own track, the same file twice too; the track number
    // comes from the entry once the tag reader filled it in.
    void trackIdNamesTheListEntry() {
        started();
        // The same file twice gives two entries, each with its own id.
        player()->takeDroppedFiles({m_song, m_song});
        runOpenStep();
        const Playlist *list = session()->playlist();
        const QString prefix = QLatin1String(MprisService::TrackPrefix);
        // The track id is the prefix followed by the playing entry's id.
        QCOMPARE(trackId(), prefix + QString::number(list->at(0).id));
        // There is no track number before the entry has one.
        QVERIFY(!property(Player, "Metadata").toMap().contains("xesam:trackNumber"));

        PlaylistEntry tagged = list->at(0);
        tagged.trackNumber = 7;
        // Updating the entry changes the metadata, and the change is announced.
        session()->playlist()->updateEntry(tagged);
        QCOMPARE(property(Player, "Metadata").toMap().value("xesam:trackNumber").toInt(), 7);
        QTRY_COMPARE(m_signals.last("Metadata").toMap().value("xesam:trackNumber").toInt(), 7);

        call(Player, QStringLiteral("Next"));
        engine->finishOpen();
        // After Next, the id is the second entry's, even though the file is the same.
        QCOMPARE(trackId(), prefix + QString::number(list->at(1).id));
        QTRY_COMPARE(m_signals.last("Metadata")
                         .toMap()
                         .value("mpris:trackid")
                         .value<QDBusObjectPath>()
                         .path(),
                     prefix + QString::number(list->at(1).id));
    }

    // When the list plays on without a gap, the metadata is the next track's from its
    // first sound on.
    void metadataFollowsTheListPlayingOn() {
        const QStringList songs = playingList();
        // The second song was queued to follow the first.
        QCOMPARE(engine->queuedNext(), songs[1]);
        // startNext moves the engine on to the queued song, as happens at the end of the first.
        engine->startNext();
        QCOMPARE(session()->currentFile(), songs[1]);
        const QVariantMap data = property(Player, "Metadata").toMap();
        QCOMPARE(data.value("xesam:url").toString(), QUrl::fromLocalFile(songs[1]).toString());
        QCOMPARE(trackId(), QLatin1String(MprisService::TrackPrefix) +
                                QString::number(session()->playlist()->at(1).id));
        QTRY_COMPARE(m_signals.last("Metadata").toMap().value("xesam:url").toString(),
                     QUrl::fromLocalFile(songs[1]).toString());
    }

    // Without a bus the service stays away and the player plays as before.
    void noSessionBus() {
        started();
        MprisService offBus(app->session(), app->player(), app->engineWatch());
        // A connection name that was never made gives no bus, so registering fails.
        QVERIFY(!offBus.registerOn(QDBusConnection(QStringLiteral("no such connection"))));
        // The name is held by the first service.
        QVERIFY(!offBus.registerOn(QDBusConnection::connectToBus(m_address, "second")));
        player()->takeFileChoice(m_song);
        runOpenStep();
        // The service still reports the state even though it is on no bus.
        QCOMPARE(offBus.playbackStatus(), QStringLiteral("Playing"));
        // Drops the extra connection, so later cases do not find it.
        QDBusConnection::disconnectFromBus(QStringLiteral("second"));
    }
};

JORVANE_TEST_MAIN(TestMpris)
#include "test_mpris.moc"
