#pragma once

#include <QObject>
#include <QString>
#include <QTimer>
#include <functional>

class Playlist;

// Keeps the list across runs in $XDG_DATA_HOME/jorvane/playlist.m3u8: an ordinary M3U8
// list any player reads, with the current track and its position in two comment lines of
// our own. It is written atomically a short while after each change, so that a burst of
// edits makes one write, and at once by saveNow() when the program ends. A saved list
// that cannot be read is moved aside, with one line on standard error, never lost
// silently. User-interface thread only.
class PlaylistStore : public QObject {
    Q_OBJECT
public:
    // How long after a change the list is written.
    static constexpr int SaveDelayMs = 2000;

    // list is not owned and must outlive the store; position gives the frame heard last
    // of the current track when the list is written.
    PlaylistStore(Playlist *list, std::function<int()> position, QObject *parent = nullptr);

    static QString path();

    // Fills the list from the saved one. Returns the saved position of the current
    // track, 0 when none was saved, and nothing changes when there is no saved list.
    int restore();
    void saveNow();
    // Whether a write is due.
    bool savePending() const { return m_delay.isActive(); }

private:
    void scheduleSave();
    void setAside(const QString &reason);

    Playlist *m_list;
    std::function<int()> m_position;
    QTimer m_delay;
    // Restoring changes the list too; that is no reason to write it again.
    bool m_restoring = false;
};
