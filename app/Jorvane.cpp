/*
 * Builds the application: it wraps the engine in a watch, creates the session on top of it and
 * then every window, and links them with lambdas and signals. It publishes itself in a file-level
 * pointer first, so that jorvane() works inside the windows' constructors. connectSystemServices()
 * adds the update check, the MP3 association and the media-controls service. start() shows the
 * player and, only if the program is not ending, keeps the playlist and registers on D-Bus. end()
 * saves and stops through a terminator that tests can replace, and the destructor tears things
 * down in a fixed order.
 */
#include "app/Jorvane.h"

#include "app/PlaybackSession.h"
#include "desktop/EngineWatch.h"
#include "desktop/MprisService.h"
#include "engine/AbstractMp3Play.h"
#include "engine/Mp3Enc.h"
#include "engine/Mp3Play.h"
#include "platform/MessageBox.h"
#include "player/PlayerWindow.h"
#include "playlist/PlaylistStore.h"
#include "playlist/PlaylistWindow.h"
#include "playlist/TrackInfoFill.h"
#include "settings/Mp3Association.h"
#include "settings/PreferencesWindow.h"
#include "strip/StripWindow.h"
#include "tools/DecoderWindow.h"
#include "tools/EncoderWindow.h"
#include "tools/PropertiesWindow.h"
#include "update/UpdateWindow.h"
#include "update/VersionCheck.h"

#include <QApplication>
#include <QDBusConnection>
#include <QWidget>

namespace {
// The one live instance. It is set before the first window is built and cleared at the very end of
// the destructor.
Jorvane *current = nullptr;

// An empty function means end() stops the event loop; tests put their own function here.
std::function<void()> &terminator() {
    static std::function<void()> t;
    return t;
}
} // namespace

Jorvane::Jorvane(std::unique_ptr<AbstractMp3Play> engine, const QStringList &files, QObject *parent)
    : QObject(parent), m_commandLineFiles(files) {
    Q_ASSERT(!current);
    // The watch takes ownership of the engine, and m_engine holds the watch, so the session and
    // the properties window reach the engine through it. m_watch stays valid for as long as
    // m_engine lives.
    auto watch = std::make_unique<EngineWatch>(std::move(engine));
    m_watch = watch.get();
    m_engine = std::move(watch);
    m_session = std::make_unique<PlaybackSession>(m_engine.get());
    // The windows reach each other through jorvane() from their constructors on.
    current = this;
    m_preferences = std::make_unique<PreferencesWindow>();
    m_strip = std::make_unique<StripWindow>(m_session.get());
    m_update = std::make_unique<UpdateWindow>();
    m_player = std::make_unique<PlayerWindow>(m_session.get());
    // The player is built after the preferences, so it can only become their target here.
    m_preferences->setTarget(m_player.get());
    // The lambda reads the player's window each time it is called, not just once now.
    m_update->setPlayerWindow([this] { return m_player->window(); });
    connectStrip();
    connectToolWindows();
    connectPlaylist();
}

void Jorvane::connectPlaylist() {
    PlaybackSession *session = m_session.get();
    // The playlist window changes the session's own list and builder directly.
    m_playlistWindow = std::make_unique<PlaylistWindow>(session->playlist(), session->builder());
    PlaylistWindow *window = m_playlistWindow.get();
    connect(window, &PlaylistWindow::playRequested, session, &PlaybackSession::playRow);
    connect(window, &PlaylistWindow::problem, this,
            [window](const QString &message) { showMessageBox(window->window(), message); });
}

// Only the player that stays keeps the list and reads its tags: one that handed its files
// over and ends must not write over the running player's list, nor wait at its end for a
// tag being read.
void Jorvane::keepPlaylist() {
    PlaybackSession *session = m_session.get();
    // The saved position is 0 when playback is stopped, otherwise the last frame heard.
    m_store = new PlaylistStore(
        session->playlist(),
        [session] { return session->state() == PlayState::Stopped ? 0 : session->lastFrame(); },
        this);
    // builder busy also counts: it covers a folder that is still being scanned while the list is
    // still empty.
    const bool namedFiles = !session->playlist()->isEmpty() || session->builder()->busy();
    if (!namedFiles) {
        // The kept list comes back only when the command line named nothing; resumeAt does nothing
        // if that list has no current row.
        const int frame = m_store->restore();
        session->resumeAt(frame);
    }
    m_infoFill = new TrackInfoFill(session->playlist(), this);
}

// The strip shows what the player tells it and reaches the player through these links.
void Jorvane::connectStrip() {
    PlayerWindow *player = m_player.get();
    StripWindow *strip = m_strip.get();
    strip->setPlayerLinks({
        .optionsMenu = [player] { return player->optionsMenu(); },
        .playerPosition = [player] { return player->window()->pos(); },
        .showPlayer =
            [player] {
                player->Show();
                // This clears a minimized or maximized state, so the player comes back at its
                // normal size.
                player->window()->setWindowState(Qt::WindowNoState);
            },
        .exitProgram = [player] { player->exitProgram(); },
        .play = [player] { player->play(); },
        .chooseFile = [player] { player->chooseFile(); },
        .takeDroppedFiles = [player](const QStringList &paths) { player->takeDroppedFiles(paths); },
    });
    connect(player, &PlayerWindow::stripRefreshWanted, strip, &StripWindow::setRefreshing);
    connect(player, &PlayerWindow::stripTrackSized, strip, &StripWindow::sizeTrack);
    connect(player, &PlayerWindow::clockShown, strip, &StripWindow::showClock);
}

void Jorvane::connectToolWindows() {
    PlayerWindow *player = m_player.get();
    m_encoder = std::make_unique<EncoderWindow>();
    m_decoder = std::make_unique<DecoderWindow>();
    m_properties = std::make_unique<PropertiesWindow>();
    // Each encode or decode job gets a new engine of its own, separate from the player's engine.
    m_encoder->setEngineFactory([] { return std::make_unique<Mp3Enc>(); });
    m_decoder->setEngineFactory([] { return std::make_unique<Mp3Play>(); });
    m_properties->setPlayerEngine(m_engine.get());

    // The click point is ignored; the player pops the menu up where it chooses.
    const auto optionsMenu = [player](QPoint) {
        player->popup(player->optionsMenu());
    };
    const auto toolsMenu = [player](QPoint) {
        player->popup(player->toolsMenu());
    };
    m_encoder->setFileMenuPopup(optionsMenu);
    m_encoder->setToolsMenuPopup(toolsMenu);
    m_decoder->setFileMenuPopup(optionsMenu);
    m_decoder->setToolsMenuPopup(toolsMenu);
}

void Jorvane::connectSystemServices() {
    PlayerWindow *player = m_player.get();
    m_versionCheck = new VersionCheck(m_update.get(), this);
    // The hook returns true at once; the version check runs by itself after that.
    player->checkForUpdate = [this, player] {
        m_versionCheck->start([] { return QString::number(PlaybackSession::Revision); },
                              [player] { return player->window(); });
        return true;
    };
    // One registration serves both the player's hook and the preferences' request.
    const auto registerAssociation = [player] {
        ::RegisterMp3Association(PlayerWindow::programFolder(), player->window()->windowIcon());
    };
    player->registerMp3Association = [registerAssociation] {
        registerAssociation();
        return true;
    };
    connect(m_preferences.get(), &PreferencesWindow::registerMp3Requested, this,
            registerAssociation);
    // The media-controls service is created only here, so start() registers nothing on D-Bus when
    // this function was not called.
    m_mpris = new MprisService(m_session.get(), player, m_watch, this);
}

Jorvane::~Jorvane() {
    // Windows go before the session and the engine they drive; the preferences stop
    // reaching the player.
    m_preferences->setTarget(nullptr);
    // These are children of this object, but they are deleted here, before the windows and the
    // session they use. Otherwise QObject would delete them only after this destructor body ends.
    delete m_versionCheck;
    delete m_mpris;
    m_player.reset();
    m_playlistWindow.reset();
    m_properties.reset();
    m_decoder.reset();
    m_encoder.reset();
    m_update.reset();
    m_strip.reset();
    m_preferences.reset();
    m_session.reset();
    m_engine.reset();
    // Cleared last, so the windows' destructors can still call jorvane().
    current = nullptr;
}

void Jorvane::start() {
    QWidget *playerWindow = m_player->window();
    // Tool windows get their owner before Show, because Show runs start-up, which may end the
    // program.
    m_encoder->setOwner(playerWindow);
    m_decoder->setOwner(playerWindow);
    m_properties->setOwner(playerWindow);
    if (m_ending)
        return;
    m_player->Show();
    // Checked again because start-up inside Show can call end().
    if (m_ending)
        return;
    m_playlistWindow->setOwner(playerWindow);
    // Only a player that stays reaches this line and keeps the list.
    keepPlaylist();
    if (m_mpris)
        m_mpris->registerOn(QDBusConnection::sessionBus());
}

void Jorvane::end() {
    if (m_ending)
        return;
    // Set before anything else, so a second call to end(), even from inside the terminator,
    // returns at once.
    m_ending = true;
    // The list is saved while the windows are still there, before anything is hidden.
    if (m_store)
        m_store->saveNow();
    for (QWidget *top : QApplication::topLevelWidgets())
        top->hide();
    if (terminator())
        terminator()();
    else
        QCoreApplication::exit(0);
}

void Jorvane::setTerminatorForTesting(std::function<void()> t) {
    terminator() = std::move(t);
}

Jorvane &jorvane() {
    // This is checked only in debug builds.
    Q_ASSERT(current);
    return *current;
}
