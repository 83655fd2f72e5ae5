#pragma once

#include "platform/CommonDialog.h"
#include "platform/Form.h"
#include "platform/PeakMeter.h"
#include "platform/ThumbDrag.h"
#include "platform/TrayIcon.h"
#include "settings/PreferencesTarget.h"

#include <QLineF>
#include <QList>
#include <QMessageBox>
#include <QPoint>
#include <QPointer>
#include <array>
#include <chrono>
#include <functional>
#include <optional>

class LevelMeterBox;
class PlaybackSession;
class QAction;
class QLabel;
class QMenu;
class QTimer;
class SeekTrack;
class SingleInstance;
class SkinLabel;
class SkinPicture;

// The player window: frameless skin, transport buttons, clock and seek bar, title
// marquee, volume bar, level meter, menu and tray icon. It renders the playback session
// and forwards what the user asks to it; its load step is the program's start-up. Every
// control carries its role as objectName, and each picture shows the skin picture of the
// same name. The handlers are split by subject over PlayerStartup.cpp,
// PlayerTransport.cpp, PlayerClock.cpp, PlayerModes.cpp, PlayerTitle.cpp,
// PlayerVolume.cpp, PlayerMeter.cpp, PlayerDesktop.cpp and PlayerLinks.cpp.
// User-interface thread only.
class PlayerWindow : public Form, public PreferencesTarget {
    Q_OBJECT
public:
    explicit PlayerWindow(PlaybackSession *session, QObject *parent = nullptr);
    ~PlayerWindow() override;

    PlaybackSession *session() const { return m_session; }

    // A control by its objectName; creates the window when it is not there.
    template <typename T> T *control(const QString &name) { return window()->findChild<T *>(name); }
    QMenu *optionsMenu();
    QMenu *toolsMenu();
    // Pops up one of the player's menus at the mouse; the strip and the tool windows
    // open the same menus.
    void popup(QMenu *menu);

    // Calls out of start-up into other parts of the program. An unset call does nothing;
    // a call that returns false is a failure, which resumes start-up at its colour step.
    std::function<bool()> checkForUpdate;
    std::function<bool()> registerMp3Association;
    std::function<bool()> prepareLevelMeter;

    // The folder of the running program, with a trailing separator.
    static QString programFolder();
    void exitProgram();

    // What the preferences change on the player.
    void setClockColor(const QColor &color) override;
    void setMeterColor(const QColor &color) override;
    void stopTitleGlow() override;
    void stopLevelMeter() override;
    void setMeterStep(const QString &stepText) override;

    // Transport, as the buttons ask for it.
    void chooseFile();
    void play();
    void pause();
    void resumeFromPause();
    void stop();

    // The drag of the seek thumb; x is the pointer's place in the track, twips.
    void thumbPressed(double x);
    void thumbMoved(double x);
    void thumbReleased();

    // The desktop's ways in (PlayerDesktop.cpp): a file handed over by a second start,
    // dropped on a window or sent by the media controls is taken as the file dialog's
    // choice; the player comes to the front out of the notification area or the strip;
    // a volume level (0 to 100 in steps of 5) is set as a volume step sets it.
    void takeFileChoice(const QString &path);
    void takeDroppedFiles(const QStringList &paths);
    void bringToFront();
    void setVolumeLevel(int level);

    // Window modes and the notification area.
    void minimizeToTray();
    void stripMode();
    void normalMode();
    void menuMinimize();
    void trayClicked();
    void trayDoubleClicked();
    void animateTools();

    // Title line: marquee and glow steps (PlayerTitle.cpp). The glow's colours come round
    // again after GlowColours steps.
    void scrollTitle();
    void glowStep();
    static constexpr int GlowColours = 4;
    // One twip of the seek bar stands for this many frames, for every file whose end fits
    // on the bar at that scale; a longer file gets as many more as puts its end at the
    // bar's end (seekFramesPerTwip()).
    static constexpr int SeekFramesPerTwip = 10;
    // The seek bar as the window lays it out, and its thumb, twips.
    static constexpr int SeekBarWidthTwips = 3398;
    static constexpr int SeekThumbWidthTwips = 285;
    // The frames one twip of the seek bar stands for with the current file.
    double seekFramesPerTwip() const { return m_seekFramesPerTwip; }

    // One repeat of a held volume button (PlayerVolume.cpp).
    void volumeUpStep();
    void volumeDownStep();

    // Level meter (PlayerMeter.cpp): one figure of the trace, read now.
    void drawMeterFigure();

    // The menus open through this; tests replace it to see which menu opened where.
    using MenuPopper = std::function<void(QMenu *menu, QPoint globalPos)>;
    void setMenuPopperForTesting(MenuPopper popper) { m_menuPopper = std::move(popper); }

signals:
    // The strip follows these: its seek track's length while the player waits to open a
    // file, and its track scaled to the file when the file opens.
    void stripRefreshWanted(bool on);
    void stripTrackSized(int totalFrames);
    // The clock's texts, whenever its seconds change.
    void clockShown(const QString &minutes, const QString &seconds);

protected:
    void createControls(FormWindow *window) override;
    void forgetControls() override;
    void onLoad() override;
    void onCloseRequest(bool &cancel) override;
    void onSurfacePress(QMouseEvent *event) override;
    bool keepsOutOfTaskbar() const override { return !m_taskbarEntry; }

private:
    enum class StepResult { Done, Failed, End };

    // Layout (PlayerWindow.cpp).
    SkinPicture *picture(const QString &name, int left, int top, int width, int height,
                         const QString &tip = QString());
    SkinLabel *label(const QString &name, const QString &text, int left, int top, int width,
                     int height, const QString &tip = QString());
    QTimer *timer(const QString &name, int interval);
    void createMenus(FormWindow *window);
    void connectControls();
    void connectSession();

    // Start-up (PlayerStartup.cpp).
    StepResult startupFromColours();
    StepResult singleInstanceStep();
    void addTrayIcon();

    // Window behaviour (PlayerModes.cpp).
    void surfacePress(Qt::MouseButton button);
    void pressedLook(SkinPicture *normal, SkinPicture *pressed);
    void restoreLook(SkinPicture *normal, SkinPicture *pressed);
    void stopToolsAnimation();
    void toolsRelease();

    // Transport (PlayerTransport.cpp): what the window shows when the session reports.
    QStringList askForFiles();
    void showPlayState();
    void followPlayState();
    void playRequested();
    void fileOpened();
    void showOpening(bool opening);
    void fileEnded(bool repeating);
    void unplayableFile(const QString &path, const QString &reason);
    void followSoundServer();

    // Clock and seek bar (PlayerClock.cpp).
    void showPosition(int frame);
    void sizeSeekBars();
    void resetThumb();
    void setClockText(SkinLabel *field, const QString &text);

    // Links to the parts made elsewhere (PlayerLinks.cpp).
    void composeTitle();
    // The title while the current file is being opened.
    void composeOpeningTitle();
    void showStreamKind();
    void showStreamRates();
    void startMarquee();
    void handPathToProperties();
    void clearLevelMeter();
    void showProperties();
    void showEncoder();
    void showDecoder();
    void closeEncoder();
    void closeDecoder();
    void showUpdate();
    void showPlaylistEditor();
    void openMakerSite();
    void openPromoPage();
    // The player's window, or the strip's while the player is hidden; null when neither
    // is on the screen.
    QWidget *shownFace();

    // Title display, volume and level meter.
    void connectTitle();
    void connectVolume();
    void showVolumeBar(int level);
    void showWholeVolumeBar(bool lit);
    void connectLevelMeter();
    bool findPeakMeter();
    // The figures of the 16 ms periods that ended since the last figure, each read for its
    // own moment, going back no further than the time the meter's timer has been running
    // undrawn.
    void drawDueFigures(std::chrono::milliseconds running);
    void meterFigure(std::chrono::steady_clock::time_point moment, QList<QLineF> &figures);
    // The marquee moved on by as many steps at once.
    void moveMarquee(qint64 steps);

    PlaybackSession *m_session;

    // Controls; they die with the window.
    SkinPicture *m_background = nullptr;
    SkinLabel *m_stripModeArea = nullptr;
    SkinLabel *m_promoArea = nullptr;
    SkinPicture *m_minimize = nullptr, *m_minimizePressed = nullptr;
    SkinPicture *m_stripModeButton = nullptr, *m_stripModePressed = nullptr;
    SkinPicture *m_close = nullptr, *m_closePressed = nullptr;
    SkinPicture *m_repeatOff = nullptr, *m_repeatOn = nullptr;
    SkinPicture *m_propertiesButton = nullptr, *m_preferencesButton = nullptr;
    SkinPicture *m_toolsButton = nullptr;
    // The tools ring's animation frames; the first is the resting picture.
    std::array<SkinPicture *, 7> m_toolsFrames{};
    // Areas around the tools ring where the pointer stops its animation.
    std::array<SkinLabel *, 4> m_toolsRingEdges{};
    SkinPicture *m_encoderButton = nullptr, *m_decoderButton = nullptr;
    SkinPicture *m_jumpBack = nullptr, *m_jumpBackPressed = nullptr;
    SkinPicture *m_jumpForward = nullptr, *m_jumpForwardPressed = nullptr;
    SkinPicture *m_stop = nullptr, *m_stopPressed = nullptr;
    SkinPicture *m_pause = nullptr, *m_pausePressed = nullptr;
    SkinPicture *m_play = nullptr, *m_playPressed = nullptr;
    SkinPicture *m_load = nullptr, *m_loadPressed = nullptr;
    SkinPicture *m_volumePanel = nullptr;
    SkinLabel *m_volumeBackdrop = nullptr;
    SkinPicture *m_volumeUp = nullptr, *m_volumeUpPressed = nullptr;
    SkinPicture *m_volumeDown = nullptr, *m_volumeDownPressed = nullptr;
    // The volume bar's segments, lowest first; each stands for VolumeStep percent.
    std::array<SkinPicture *, 20> m_volumeSegments{};
    SkinPicture *m_lightPlaying = nullptr, *m_lightStopped = nullptr;
    SkinPicture *m_stereo = nullptr, *m_mono = nullptr;
    SkinLabel *m_clockColon = nullptr, *m_clockMinutes = nullptr, *m_clockSeconds = nullptr;
    SkinLabel *m_titleMarquee = nullptr;
    LevelMeterBox *m_levelMeter = nullptr;
    SkinPicture *m_khzSign = nullptr, *m_kbpsSign = nullptr;
    SkinLabel *m_sampleRate = nullptr, *m_bitRate = nullptr;
    SeekTrack *m_seekBar = nullptr;
    QTimer *m_marqueeTimer = nullptr, *m_toolsAnimationTimer = nullptr, *m_glowTimer = nullptr,
           *m_levelMeterTimer = nullptr, *m_volumeDownRepeat = nullptr, *m_volumeUpRepeat = nullptr;
    QMenu *m_optionsMenu = nullptr, *m_toolsMenu = nullptr;

    // Fields that outlive the controls.
    CommonDialog m_fileDialog;
    QString m_titleText;
    QString m_marqueeText;
    double m_seekFramesPerTwip = SeekFramesPerTwip;
    // Works in twips; the window turns its places into frames at the file's scale.
    ThumbDrag m_thumbDrag{1};
    SingleInstance *m_instance = nullptr;
    // Without a notification area the player keeps a taskbar entry and minimises there,
    // so that it can always be brought back. Decided when the window is made.
    bool m_taskbarEntry = false;
    MenuPopper m_menuPopper;
    TrayIcon m_trayIcon;
    // Whether the engine last played silently for want of a sound server, and the notice
    // saying so while it is shown.
    bool m_soundServerMissing = false;
    QPointer<QMessageBox> m_silenceNotice;

    // The level meter's reading of the mixer, set up once by start-up and kept for the run.
    PeakMeter m_peakMeter;
    // Where the next figure of the trace ends, twips; the end height of the last one.
    qint32 m_traceX = 0;
    float m_traceLastY = 0;
    // How far each figure moves the trace, as the preferences last said; none holds it.
    std::optional<double> m_meterStep;
    // When the 16 ms period of the next figure ends.
    std::chrono::steady_clock::time_point m_nextFigureAt;

    friend class TestPlayer;
    friend class TestTitle;
    friend class TestAudio;
};
