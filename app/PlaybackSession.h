#pragma once

#include "engine/AbstractMp3Play.h"
#include "playlist/Playlist.h"
#include "playlist/PlaylistBuilder.h"

#include <QObject>
#include <QString>
#include <QStringList>
#include <QTimer>
#include <functional>
#include <optional>

// What the player is doing, and the operations that change it: the list of tracks and the
// current file, the frame last heard, the play state, the volume, repeat, the pending
// open-and-play step and the open the engine is running.
//
// The current file is the list's current entry whenever the list has one. Every way of
// choosing files goes through the list: the file dialog and a drop on the player replace
// it, a second start and the media controls add to it, and the chosen track plays. At the
// end of a track the next one plays (the engine has it queued, so that it follows without
// a gap); after the last, playback stops, or starts again from the first with repeat-all.
// Repeat (of the current file) comes before the list.
// The windows, the strip and the desktop's media controls render this object and forward
// what the user asks; none of them keeps a copy of this state in its widgets.
//
// The engine is not owned and must outlive the session. Every operation passes its work
// to the engine in the order the engine needs it, and reports what changed through the
// signals below, which are emitted synchronously, before the operation returns.
// User-interface thread only.
class PlaybackSession : public QObject {
    Q_OBJECT
public:
    // The revision of the program, stored at start-up and compared by the version check.
    static constexpr int Revision = 45;
    // How far the jump buttons move from the frame last heard: back about 4.6 seconds,
    // forward about 2.9 seconds, at 26 ms a frame.
    static constexpr int JumpBackFrames = 175;
    static constexpr int JumpForwardFrames = 110;
    // A chosen file opens and plays this long after the choice, so that a second choice
    // made within it replaces the first without a sound.
    static constexpr int OpenDelayMs = 1000;
    // The volume's range and the step of one press of a volume button, in percent.
    static constexpr int FullVolume = 100;
    static constexpr int VolumeStep = 5;
    // How much of a track must have been heard for Previous to go back to its start
    // rather than to the track before.
    static constexpr int RestartTrackSeconds = 3;

    explicit PlaybackSession(AbstractMp3Play *engine, QObject *parent = nullptr);

    AbstractMp3Play *engine() const { return m_engine; }

    // The list of tracks; owned by the session. The windows change it directly; the
    // session follows what concerns the current track and what plays next.
    Playlist *playlist() { return &m_list; }
    // Fills the list from paths in the background (folders, list files).
    PlaylistBuilder *builder() { return &m_builder; }

    // The file chosen last; empty before any.
    QString currentFile() const { return m_currentFile; }
    bool hasFile() const { return !m_currentFile.isEmpty(); }
    // The frame the engine reported last as heard; 2 before the first report.
    int lastFrame() const { return m_lastFrame; }
    PlayState state() const { return m_engine->State(); }
    // The whole seconds heard at the last frame reported.
    int elapsedSeconds() const;
    // What the clocks show: one second behind the elapsed time, never below zero.
    int clockSeconds() const;

    // The engine's volume as read back after the last change, per channel, 0 to 100;
    // none before the volume was first set.
    std::optional<int> volumeLeft() const { return m_volumeLeft; }
    std::optional<int> volumeRight() const { return m_volumeRight; }
    // Whether the file plays again when it ends.
    bool repeat() const { return m_repeat; }
    void setRepeat(bool on);

    // Whether the level meter found the mixer's peak meter at start-up.
    bool peakMeterFound() const { return m_peakMeterFound; }
    void setPeakMeterFound(bool found) { m_peakMeterFound = found; }

    // Whether the open-and-play step is armed and not yet run.
    bool openPending() const { return m_openDelay.isActive(); }
    // Whether the engine is opening the current file for Play or for the open-and-play
    // step. The open runs off this thread; it ends with the engine's result, or when
    // another choice, Stop or stopSound calls it off (then no result ever comes).
    bool opening() const { return m_opening; }

    // Where Play and Load ask the user for files; an empty answer means cancelled.
    using FileAsker = std::function<QStringList()>;
    void setFileAsker(FileAsker asker) { m_askForFile = std::move(asker); }

    // Play: with a file, opens it and starts it as soon as it is open (the step that
    // follows does not open it again, and waits for that open when it is still running);
    // without one, asks for one and takes it. Either way the open-and-play step is armed
    // and playRequested follows. Returns false when the user cancelled the question, and
    // nothing changed.
    bool play();
    // Load: asks for files, makes them the list and takes the first, and arms the
    // open-and-play step. Returns false when the user cancelled.
    bool chooseFile();
    // A file from outside (a second start, the media controls) added to the list and
    // taken as a choice.
    void takeFileAndPlay(const QString &path);
    // What paths name (files, folders, list files) added at the end of the list; the first
    // of it is taken as a choice once it is in the list.
    void addAndPlay(const QStringList &paths);
    // What paths name becomes the list (the old one can be had back with undo); its first
    // entry is taken as a choice. A drop on the player.
    void replaceAndPlay(const QStringList &paths);
    // path becomes the current file without stopping anything and without a change to the
    // list: the step under startWithList and resumeAt, which then name its list entry.
    void startWith(const QString &path);
    // What the command line names becomes the list; its first entry becomes the current
    // file without stopping anything, and the open-and-play step is armed for it.
    void startWithList(const QStringList &paths);
    // The list as it was kept: its current entry becomes the current file without
    // playing, and Play starts it at frame.
    void resumeAt(int frame);
    // The track at row of the list plays now.
    void playRow(int row);
    // The next or previous track of the list plays now, if there is one (previous goes
    // to the start of the current track first, when more than a few seconds of it were
    // heard). Return false when there was none.
    bool next();
    bool previous();
    bool canGoNext() const { return m_list.nextRow() >= 0; }
    bool canGoPrevious() const { return m_list.previousRow() >= 0; }
    void pause();
    // Stop: the engine stops, and a pending open-and-play step and a running open are
    // called off.
    void stop();
    // Only the engine stops, and a running open is called off; a pending open-and-play
    // step still runs.
    void stopSound();
    // Seeks from the frame last heard; the engine decides what a frame outside the file
    // means.
    void jumpBack();
    void jumpForward();
    void seek(int frame);
    // Full volume on both channels, as start-up sets it, without asking the engine back.
    void startAtFullVolume();
    // Both channels to level (0 to 100).
    void setVolume(int level);
    // One press of a volume button: delta is +VolumeStep or -VolumeStep.
    void stepVolume(int delta);

    // What the engine reported; the engine's signals arrive here.
    void framePlayed(int frame);
    void playEnded();
    void nextStarted();
    void nextFailed(const QString &path, const QString &reason);

    // The step the open delay runs: opens the current file unless Play already started
    // it, and plays it at the volume last set; opened() or openFailed() follows once the
    // engine has opened it.
    void openAndPlay();
    // Arms the open-and-play step; one already armed keeps its time.
    void scheduleOpen();

signals:
    void fileChanged(const QString &path);
    void positionChanged(int frame);
    // The play state may have changed; state() tells what it is now. Carrying no value
    // keeps the engine from being asked when nobody listens.
    void stateChanged();
    // The engine's read-back after a change, and the level it leaves.
    void volumeChanged(int left, int right);
    // The volume went to an end of its range, so every segment of the bar is lit or dark.
    void volumeAtEnd(bool full);
    void repeatChanged(bool on);
    // Play was asked for and the open-and-play step is armed.
    void playRequested();
    // An open of the current file began (true), or it ended with the engine's result or
    // was called off (false).
    void openingChanged(bool opening);
    // The open-and-play step opened the file and it plays.
    void opened();
    // The open-and-play step could not open the file; reason is the engine's, for a person.
    void openFailed(const QString &path, const QString &reason);
    // The file played to its end; with repeat on, the open-and-play step is armed again.
    // When the list goes on to the next track, that track is then opened as a choice is.
    void ended(bool repeating);
    // The list went on to another track without a stop: the engine plays it already, its
    // facts are readable, and the position starts again.
    void trackChanged();

private:
    // What happens to the first entry a builder request puts into the list.
    enum class FirstEntry { Take, TakeAndOpen, StartWithAndOpen };

    bool askAndTake();
    void build(const QStringList &paths, int row, FirstEntry what);
    void firstAdded(quint64 request, quint64 id);
    // The list's current entry becomes the current file, and the engine stops.
    void takeCurrentEntry();
    // Tells the engine which file follows the current one, when the list has one.
    void queueNext();
    // Plays the track at row at once; automatic: the list played on by itself.
    void playListRow(int row, bool automatic);
    void forgetQueued();
    // A track the engine could not open is marked in the list, missing or unplayable.
    void markUnplayable(quint64 id, const QString &path);
    // The list plays on after the current track, if it can; false when it cannot.
    bool playOn();
    // The current file becomes path and the engine stops.
    void take(const QString &path);
    // The engine stops, which calls off a running open.
    void stopEngine();
    // The engine starts opening the current file; forStep: the open-and-play step waits
    // for its result.
    void beginOpen(bool forStep);
    void endOpening();
    // The engine's result of the running open.
    void engineOpened();
    void engineOpenFailed(const QString &reason);
    // What the open-and-play step does once the file plays.
    void finishOpenAndPlay();
    void readBackVolume();

    AbstractMp3Play *m_engine;
    Playlist m_list;
    PlaylistBuilder m_builder{&m_list};
    // Whether the first entry of the newest builder request is still to be taken, and the
    // request's number once add() returned.
    bool m_waitingForFirst = false;
    quint64 m_pendingRequest = 0;
    FirstEntry m_pendingFirst = FirstEntry::Take;
    // The entry the engine has queued to follow the current file, 0 for none.
    quint64 m_queuedId = 0;
    QString m_queuedPath;
    // Where the current file starts when Play opens it: the position kept across runs.
    int m_resumeFrame = 0;
    // Whether the running open is the list playing on by itself.
    bool m_automaticOpen = false;
    // The list's entry of the current file (0 when the file came from elsewhere).
    quint64 m_currentId = 0;
    // A child named "openDelay", so that tests can find it.
    QTimer m_openDelay{this};
    FileAsker m_askForFile;
    QString m_currentFile;
    // The file that Play opened and started itself, until the step that Play armed runs.
    QString m_startedByPlay;
    // Whether an open runs, and of which file.
    bool m_opening = false;
    QString m_openingFile;
    // Whether the running open's result finishes the open-and-play step.
    bool m_stepWaitsForOpen = false;
    int m_lastFrame = 2;
    std::optional<int> m_volumeLeft;
    std::optional<int> m_volumeRight;
    bool m_repeat = false;
    bool m_peakMeterFound = false;
};
