#pragma once

#include <QObject>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>

class AbstractMp3Play;
class DecoderWindow;
class EncoderWindow;
class EngineWatch;
class MprisService;
class PlaybackSession;
class PlayerWindow;
class PlaylistStore;
class PlaylistWindow;
class TrackInfoFill;
class PreferencesWindow;
class PropertiesWindow;
class StripWindow;
class UpdateWindow;
class VersionCheck;

// The application: owns the player engine, the playback session and every window for the
// life of the program, wires them together, and lets a window open another through
// jorvane(). Exactly one exists at a time. User-interface thread only.
class Jorvane : public QObject {
    Q_OBJECT
public:
    // engine is the player engine the session drives; files are what the command line
    // names (CommandLine::files()), relative paths still relative.
    Jorvane(std::unique_ptr<AbstractMp3Play> engine, const QStringList &files,
            QObject *parent = nullptr);
    ~Jorvane() override;

    static QString title() { return QStringLiteral("Jorvane"); }

    PlaybackSession *session() const { return m_session.get(); }
    PlayerWindow *player() const { return m_player.get(); }
    PreferencesWindow *preferences() const { return m_preferences.get(); }
    StripWindow *strip() const { return m_strip.get(); }
    AbstractMp3Play *engine() const { return m_engine.get(); }
    // The same engine, as the desktop's media controls follow it.
    EngineWatch *engineWatch() const { return m_watch; }
    QStringList commandLineFiles() const { return m_commandLineFiles; }

    UpdateWindow *update() const { return m_update.get(); }
    EncoderWindow *encoder() const { return m_encoder.get(); }
    DecoderWindow *decoder() const { return m_decoder.get(); }
    PropertiesWindow *properties() const { return m_properties.get(); }
    PlaylistWindow *playlistWindow() const { return m_playlistWindow.get(); }
    // Keeps the list across runs; none until start() found this to be the running player.
    PlaylistStore *playlistStore() const { return m_store; }

    // Connects the player's start-up to the services that reach outside the program: the
    // version check on the maker's server and the MP3 association of the desktop. The
    // program calls it before start(); tests of the windows leave it out.
    void connectSystemServices();

    // Loads the player, which runs start-up, and shows it unless start-up ended the program;
    // a player that stays then offers itself to the desktop's media controls, and brings
    // back the list kept from the last run when the command line named no file.
    void start();

    // Ends the program at once: every window is hidden and no further event is handled.
    void end();
    bool isEnding() const { return m_ending; }

    // Tests see the end instead of the event loop stopping; an empty function restores it.
    static void setTerminatorForTesting(std::function<void()> terminator);

private:
    void connectStrip();
    void connectToolWindows();
    void connectPlaylist();
    void keepPlaylist();

    std::unique_ptr<AbstractMp3Play> m_engine;
    std::unique_ptr<PlaybackSession> m_session;
    QStringList m_commandLineFiles;
    std::unique_ptr<PreferencesWindow> m_preferences;
    std::unique_ptr<StripWindow> m_strip;
    std::unique_ptr<UpdateWindow> m_update;
    std::unique_ptr<EncoderWindow> m_encoder;
    std::unique_ptr<DecoderWindow> m_decoder;
    std::unique_ptr<PropertiesWindow> m_properties;
    std::unique_ptr<PlaylistWindow> m_playlistWindow;
    std::unique_ptr<PlayerWindow> m_player;
    TrackInfoFill *m_infoFill = nullptr;
    PlaylistStore *m_store = nullptr;
    VersionCheck *m_versionCheck = nullptr;
    EngineWatch *m_watch = nullptr;
    MprisService *m_mpris = nullptr;
    bool m_ending = false;
};

Jorvane &jorvane();
