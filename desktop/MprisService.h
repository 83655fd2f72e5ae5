#pragma once

#include <QDBusConnection>
#include <QObject>
#include <QString>
#include <QVariantMap>

class EngineWatch;
class PlaybackSession;
class PlayerWindow;

// The player on the desktop's session bus as an MPRIS 2 media player: the bus name
// org.mpris.MediaPlayer2.jorvane, the object /org/mpris/MediaPlayer2 with the interfaces
// org.mpris.MediaPlayer2 (MprisRoot) and org.mpris.MediaPlayer2.Player (MprisPlayer).
//
// Every request goes through the player window's own operations (play, pause and stop,
// the file choice, the volume level, exitProgram), so the lights, clock,
// title, strip and meter follow as they do for the buttons. PlaybackStatus, Metadata,
// Volume, CanPlay, CanPause and CanSeek are compared with what was last announced whenever
// the engine or the session reports a change, and PropertiesChanged carries only what
// differs; Seeked follows every seek, whoever asked for it. Position is worked out when asked and
// never announced on a timer.
//
// Metadata carries mpris:artUrl when the file's tag holds a picture (see CoverArt).
// Times are microseconds, as MPRIS counts them; the volume is 0.0 to 1.0 over the
// player's twenty steps of 5. Without a session bus the service stays unregistered and
// the player runs as before. User-interface thread only.
class MprisService : public QObject {
    Q_OBJECT
public:
    static constexpr const char *ServiceName = "org.mpris.MediaPlayer2.jorvane";
    static constexpr const char *ObjectPath = "/org/mpris/MediaPlayer2";
    static constexpr const char *NoTrack = "/org/mpris/MediaPlayer2/TrackList/NoTrack";

    // The session is read for the position; the player window takes the requests; the
    // engine is watched for changes. None is owned.
    MprisService(PlaybackSession *session, PlayerWindow *player, EngineWatch *engine,
                 QObject *parent = nullptr);
    ~MprisService() override;

    // Exports the object and takes the bus name. Returns false, silently, when the
    // connection is not connected or the name is taken.
    bool registerOn(QDBusConnection connection);
    QDBusConnection connection() const { return m_connection; }

    // What the adaptors read.
    QString playbackStatus() const;
    QVariantMap metadata() const;
    qlonglong position() const;
    double volume() const;
    QString trackId() const;
    // What a request can do now: Play needs a chosen file (it never asks the user for
    // one), Pause and seeks a file that plays or is paused.
    bool canPlay() const;
    bool canPause() const;
    bool canSeek() const;

    // What the adaptors ask for. The Boolean results say whether the request was taken.
    void play();
    void pause();
    void playPause();
    void stop();
    void seekBy(qlonglong offset);
    bool setPosition(const QString &trackId, qlonglong position);
    bool openUri(const QString &uri);
    void setVolume(double volume);
    void raise();
    void quit();

private:
    qlonglong lengthUs() const;
    qlonglong frameToUs(double frame) const;
    void seekTo(qlonglong position);
    void refresh();
    void announceSeek(int frame);
    void sendPropertiesChanged(const QString &interface, const QVariantMap &changed);

    PlaybackSession *m_session;
    PlayerWindow *m_player;
    EngineWatch *m_engine;
    class MprisPlayer *m_playerAdaptor;
    QDBusConnection m_connection;
    bool m_registered = false;

    // What was announced last; the track number grows with every new file.
    QString m_status;
    QVariantMap m_metadata;
    double m_volume = -1;
    QVariantMap m_abilities;
    QString m_trackPath;
    // The cover picture of the file, written once when the file opens; empty without one.
    QString m_artUrl;
    // What the cover address was made for.
    QString m_artPath;
    qsizetype m_artPictureSize = 0;
    int m_trackNumber = 0;
    // The frame a seek went to, standing for the position until the engine reports one.
    int m_seekFrame = -1;
};
