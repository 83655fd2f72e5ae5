#pragma once

#include "platform/Form.h"
#include "platform/ThumbDrag.h"

#include <QPoint>
#include <functional>

class PlaybackSession;
class QMenu;
class QTimer;
class SeekTrack;
class SkinLabel;
class SkinPicture;

// The strip: a one-line, always-on-top stand-in for the player window. It has no playback
// of its own: its buttons forward to the playback session, its seek thumb follows the
// session's position and its lights the session's play state; the player window tells it
// when its clock, track length and refresher change (see PlayerWindow's strip signals). What it
// needs of the player (its menu, its place, bringing it back, ending the program) it reaches
// through the links the application sets. Created hidden at its first use and kept until the
// program ends. User-interface thread only.
class StripWindow : public Form {
    Q_OBJECT
public:
    // How many frames one twip of the strip's seek track stands for, for every file whose
    // end fits on the track at that scale; a longer file gets as many more as puts its end
    // at the track's end (seekFramesPerTwip()).
    static constexpr int SeekFramesPerTwip = 30;
    // The seek track as the strip lays it out, and its thumb, twips.
    static constexpr int SeekTrackWidthTwips = 765;
    static constexpr int SeekThumbWidthTwips = 45;
    double seekFramesPerTwip() const { return m_seekFramesPerTwip; }

    struct PlayerLinks {
        std::function<QMenu *()> optionsMenu;
        std::function<QPoint()> playerPosition;
        std::function<void()> showPlayer;
        std::function<void()> exitProgram;
        std::function<void()> play;
        std::function<void()> chooseFile;
        std::function<void(const QStringList &paths)> takeDroppedFiles;
    };

    explicit StripWindow(PlaybackSession *session, QObject *parent = nullptr);
    void setPlayerLinks(PlayerLinks links) { m_links = std::move(links); }

    // A control by its objectName; creates the window when it is not there.
    template <typename T> T *control(const QString &name) { return window()->findChild<T *>(name); }

    // The lights show the session's play state; they follow every change of it.
    void showPlayState();
    // What the player tells the strip.
    void setRefreshing(bool on);
    bool isRefreshing();
    void sizeTrack(int totalFrames);
    void showClock(const QString &minutes, const QString &seconds);

    // The buttons.
    void stop();
    void pause();
    void jumpBack();
    void jumpForward();
    // Hides the strip and brings the player back in its normal state.
    void backToPlayer();
    // The refresher's tick: until the player sizes the track for the file, the track
    // follows the engine's length at its own scale.
    void refresh();

    // The drag of the thumb; x is the pointer's place in the track, twips.
    void thumbPressed(double x);
    void thumbMoved(double x);
    void thumbReleased();
    bool thumbDragging() const { return m_thumbDrag.dragging(); }

    // The player's menu opens through this; tests replace it to see which menu opened where.
    using MenuPopper = std::function<void(QMenu *menu, QPoint globalPos)>;
    void setMenuPopperForTesting(MenuPopper popper) { m_menuPopper = std::move(popper); }

protected:
    void createControls(FormWindow *window) override;
    void forgetControls() override;
    void onLoad() override;

private:
    SkinPicture *picture(const QString &name, const QString &skin, int left, int top, int width,
                         int height, const QString &tip);
    void connectControls();
    void surfacePress(Qt::MouseButton button);
    void showPosition(int frame);

    PlaybackSession *m_session;
    PlayerLinks m_links;

    SkinPicture *m_background = nullptr;
    SkinPicture *m_lightPlaying = nullptr;
    SkinPicture *m_lightStopped = nullptr;
    SkinLabel *m_clockColon = nullptr;
    SkinLabel *m_clockMinutes = nullptr;
    SkinLabel *m_clockSeconds = nullptr;
    SkinPicture *m_jumpBackButton = nullptr, *m_jumpForwardButton = nullptr;
    SkinPicture *m_stopButton = nullptr, *m_playButton = nullptr;
    SkinPicture *m_pauseButton = nullptr, *m_loadButton = nullptr;
    SkinPicture *m_normalMode = nullptr, *m_normalModePressed = nullptr;
    SkinPicture *m_close = nullptr, *m_closePressed = nullptr;
    SeekTrack *m_seekBar = nullptr;
    QTimer *m_refreshTimer = nullptr;

    // The scale of the current file and the drag state of the thumb, which works in twips;
    // they outlive the controls.
    double m_seekFramesPerTwip = SeekFramesPerTwip;
    ThumbDrag m_thumbDrag{1};
    MenuPopper m_menuPopper;
};
