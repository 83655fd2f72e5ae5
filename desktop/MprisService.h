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
// Every request goes through the operations the windows use: the player window's (play,
// pause and stop, the file choice, the volume level, exitProgram), the session's (next and
// previous track, repeat) and the list's (repeat-all, shuffle), so the lights, clock,
// title, strip, meter, buttons and menu marks follow as they do for the window's own
// controls. PlaybackStatus, LoopStatus, Shuffle, Metadata, Volume, CanGoNext,
// CanGoPrevious, CanPlay, CanPause and CanSeek are compared with what was last announced
// whenever the engine, the session or the list reports a change, and PropertiesChanged
// carries only what differs; Seeked follows every seek, whoever asked for it. Position is
// worked out when asked and never announced on a timer.
//
// A track's id names its entry in the list (TrackPrefix and the entry's id), so the same
// file twice in the list is two tracks. A track keeps its id when its entry leaves the
// list while it plays; a file that never was the list's current entry is entry 0.
// Metadata carries mpris:artUrl when the file's tag holds a picture (see CoverArt),
// xesam:album from the tag and xesam:trackNumber from the list's entry once its tag has
// been read.
// Times are microseconds, as MPRIS counts them; the volume is 0.0 to 1.0 over the
// player's twenty steps of 5. Without a session bus the service stays unregistered and
// the player runs as before. User-interface thread only.
class MprisService : public QObject {
    Q_OBJECT
public:
    static constexpr const char *ServiceName = "org.mpris.MediaPlayer2.jorvane";
    static constexpr const char *ObjectPath = "/org/mpris/MediaPlayer2";
    static constexpr const char *NoTrack = "/org/mpris/MediaPlayer2/TrackList/NoTrack";
    static constexpr const char *TrackPrefix = "/org/mpris/MediaPlayer2/jorvane/track/";

    // The session is read for the position and the list, and takes the requests for
    // tracks and modes; the player window takes the other requests; the engine is watched
    // for changes. None is owned.
    MprisService(PlaybackSession *session, PlayerWindow *player, EngineWatch *engine,
                 QObject *parent = nullptr);
    ~MprisService() override;

    // Exports the object and takes the bus name. Returns false, silently, when the
    // connection is not connected or the name is taken.
    bool registerOn(QDBusConnection connection);
    QDBusConnection connection() const { return m_connection; }

    // What the adaptors read.
    QString playbackStatus() const;
    QString loopStatus() const;
    bool shuffle() const;
    QVariantMap metadata() const;
    qlonglong position() const;
    double volume() const;
    QString trackId() const;
    // What a request can do now: Play needs a chosen file (it never asks the user for
    // one), Pause and seeks a file that plays or is paused.
    bool canGoNext() const;
    bool canGoPrevious() const;
    bool canPlay() const;
    bool canPause() const;
    bool canSeek() const;

    // What the adaptors ask for. The Boolean results say whether the request was taken.
    void play();
    void pause();
    void playPause();
    void stop();
    void next();
    void previous();
    void setLoopStatus(const QString &status);
    void setShuffle(bool on);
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
    // The list's entry of the track, when the track is the list's current entry.
    void followListEntry();
    void listEntryChanged(int row);
    void announceSeek(int frame);
    void sendPropertiesChanged(const QString &interface, const QVariantMap &changed);

    PlaybackSession *m_session;
    PlayerWindow *m_player;
    EngineWatch *m_engine;
    class MprisPlayer *m_playerAdaptor;
    QDBusConnection m_connection;
    bool m_registered = false;

    // What was announced last.
    QString m_status;
    QString m_loopStatus;
    QVariantMap m_metadata;
    double m_volume = -1;
    // Shuffle and the Can... properties, by name.
    QVariantMap m_abilities;
    QString m_trackPath;
    // The list's entry of the track; 0 while none is known.
    quint64 m_trackEntry = 0;
    // The cover picture of the file, written once when the file opens; empty without one.
    QString m_artUrl;
    // What the cover address was made for.
    QString m_artPath;
    qsizetype m_artPictureSize = 0;
    // The frame a seek went to, standing for the position until the engine reports one.
    int m_seekFrame = -1;
};
