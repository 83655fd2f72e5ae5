#pragma once

#include "platform/CommonDialog.h"
#include "platform/Form.h"
#include "platform/Mixer.h"
#include "platform/NotifyIcon.h"
#include "platform/ThumbDrag.h"
#include "settings/PreferencesTarget.h"

#include <QPoint>
#include <array>
#include <chrono>
#include <functional>
#include <optional>

class AbstractMp3Play;
class LevelMeterBox;
class QAction;
class QLabel;
class QLineEdit;
class QMenu;
class QTimer;
class SeekTrack;
class SingleInstance;
class SkinLabel;
class SkinPicture;

// The player window: frameless skin, transport, clock and seek bar, menu and tray icon.
// Its load step is the program's start-up. State lives in its controls as the other
// windows expect (hidden fields such as Mp3Load, Label2, Text10 keep their text
// semantics); every control carries its name as objectName. The handlers are split by
// subject over PlayerStartup.cpp, PlayerTransport.cpp, PlayerClock.cpp, PlayerWindow.cpp
// and PlayerLinks.cpp. User-interface thread only.
class PlayerWindow : public Form, public PreferencesTarget {
    Q_OBJECT
public:
    explicit PlayerWindow(QObject *parent = nullptr);
    ~PlayerWindow() override;

    static constexpr int Revision = 45;

    AbstractMp3Play *Mp3Play1() const;

    // Controls read and written by other windows.
    SkinLabel *Label1();
    SkinLabel *Label3();
    SkinLabel *Label4();
    SkinLabel *Label5();
    SkinLabel *Label12();
    SkinLabel *Label13();
    QLabel *Label2();
    QLineEdit *Mp3Load();
    QLineEdit *txtVersionNumber();
    QLineEdit *Text10();
    QLineEdit *Text11();
    LevelMeterBox *picPeakVol();
    SeekTrack *Picture10();
    SkinPicture *StatusPlay();
    SkinPicture *StatusStop();
    SkinPicture *StereoON();
    SkinPicture *MonoON();
    // Volume segments v1 (lowest) to v20.
    SkinPicture *v(int index);
    QTimer *Timer1();
    QTimer *Timer2();
    QTimer *Timer4();
    QTimer *Timer5();
    QTimer *Timer6();
    QTimer *Timer54();
    QTimer *Timer55();
    QMenu *mnuFile();
    QMenu *mnuTools2();
    // Pops up one of the player's menus at the mouse; other windows use the same menus.
    void popup(QMenu *menu);
    // A control by its name, for the few without an accessor of their own.
    template <typename T> T *control(const QString &name) { return window()->findChild<T *>(name); }

    // Shared with the volume steps and the level meter.
    qint32 LevelValue = 0;
    NOTIFYICONDATA TrayIcon;

    // Calls out of start-up into other parts of the program. An unset call does nothing;
    // a call that returns false is a failure, which resumes start-up at its colour step.
    std::function<bool()> VersionCheck;
    std::function<bool()> RegisterMp3Association;
    std::function<bool()> PrepareLevelMeter;

    // Start-up and shutdown.
    static QString AppPath2();
    void ExitProgram();

    // What the preferences change on the player.
    void setClockColor(const QColor &color) override;
    void setMeterColor(const QColor &color) override;
    void stopTitleGlow() override;
    void stopLevelMeter() override;
    void setMeterStep(const QString &stepText) override;

    // Transport.
    void ChooseMp3File();
    void ShowPlayState(SkinPicture *statusPlay, SkinPicture *statusStop);
    void Play();
    void Pause();
    void ResumeFromPausePicture();
    void Stop();
    void JumpBack();
    void JumpForward();
    void OpenAndPlay();
    void PlayEnded();

    // Clock and seek bar.
    void FramePlayed(int frame);
    void SizeSeekBars();
    void ThumbStart();
    // The drag of the thumb; x is the mouse's horizontal position in the track, twips.
    void Picture11_MouseDown(double x);
    void Picture11_MouseMove(double x);
    void Picture11_MouseUp();

    // The desktop's ways in (PlayerDesktop.cpp): a file handed over by a second start,
    // dropped on a window or sent by the media controls is taken as the file dialog's
    // choice; the player comes to the front out of the notification area or the strip;
    // a volume level (0 to 100 in steps of 5) is set as a volume step sets it.
    void TakeFileChoice(const QString &path);
    void BringToFront();
    void SetVolumeLevel(int level);

    // Window modes and the notification area.
    void MinimizeToTray();
    void WindowShadeMode();
    void NormalMode();
    void MenuMinimize();
    void TrayMessage(int mouseMessage);
    void Timer4_Timer();

    // Title line: marquee and glow steps (PlayerTitle.cpp). The glow's colours come round
    // again after GlowColours steps.
    void Timer2_Timer();
    void Timer5_Timer();
    static constexpr int GlowColours = 4;

    // Volume: the up and down steps while a volume button is held (PlayerVolume.cpp).
    void Timer55_Timer();
    void Timer54_Timer();
    void ShowVolumeBar(int level);

    // Level meter (PlayerMeter.cpp): one figure of the trace per tick, read now. The found
    // flag is the enabled state of the hidden field ProgressBar2.
    void Timer6_Timer();
    QLineEdit *ProgressBar2();

    // The menus open through this; tests replace it to see which menu opened where.
    using MenuPopper = std::function<void(QMenu *menu, QPoint globalPos)>;
    void setMenuPopperForTesting(MenuPopper popper) { m_menuPopper = std::move(popper); }

protected:
    void createControls(FormWindow *window) override;
    void forgetControls() override;
    void onLoad() override;
    void onCloseRequest(bool &cancel) override;
    void onSurfacePress(QMouseEvent *event) override;
    bool keepsOutOfTaskbar() const override { return !m_taskbarEntry; }
    bool eventFilter(QObject *watched, QEvent *event) override;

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

    // Start-up (PlayerStartup.cpp).
    StepResult startupFromColours();
    StepResult singleInstanceStep();
    void addTrayIcon();

    // Window behaviour (PlayerWindow.cpp).
    void surfacePress(Qt::MouseButton button);
    void pressedLook(SkinPicture *normal, SkinPicture *pressed);
    void restoreLook(SkinPicture *normal, SkinPicture *pressed);
    void stopToolsAnimation();
    void toolsRelease();

    // Transport (PlayerTransport.cpp).
    bool chooseAndStop();
    void UnplayableFile(const QString &path);

    // Links to the parts made elsewhere (PlayerLinks.cpp).
    void ComposeTitle();
    void ShowStreamKind();
    void ShowStreamRates();
    void StartMarquee();
    void HandPathToTags();
    void ClearLevelMeter();
    void showTags();
    void showEncoder();
    void showDecoder();
    void closeEncoder();
    void closeDecoder();
    void showUpdate();
    void showPlaylistMessage();
    void openMakerSite();
    void openPromoPage();
    // The player's window, or the strip's while the player is hidden; null when neither
    // is on the screen.
    QWidget *shownFace();

    // Title display, volume and level meter.
    void connectTitle();
    void connectVolume();
    void stepVolume(int delta);
    void connectLevelMeter();
    bool prepareLevelMeter();
    // The figures of the 16 ms periods that ended since the last figure, each read for its
    // own moment, going back no further than the time Timer6 has been running undrawn.
    void drawDueFigures(std::chrono::milliseconds running);
    void meterFigure(std::chrono::steady_clock::time_point moment);
    // The marquee moved on by as many steps at once.
    void moveMarquee(qint64 steps);

    void setClockText(SkinLabel *field, const QString &text);
    void Label4_Change();

    // Controls; they die with the window.
    SkinPicture *m_image1 = nullptr;
    SkinLabel *m_lblShowShade = nullptr;
    SkinLabel *m_lblPromo = nullptr;
    SkinPicture *m_min = nullptr, *m_minSel = nullptr;
    SkinPicture *m_shade = nullptr, *m_shadeSel = nullptr;
    SkinPicture *m_close1 = nullptr, *m_closeSel = nullptr;
    SkinPicture *m_rep = nullptr, *m_repsel = nullptr;
    SkinPicture *m_tags = nullptr, *m_image3 = nullptr, *m_toolsMnu = nullptr;
    std::array<SkinPicture *, 7> m_tool{};
    std::array<SkinLabel *, 4> m_lblOFF{};
    SkinPicture *m_enc = nullptr, *m_dec = nullptr;
    SkinPicture *m_back = nullptr, *m_rwdSel = nullptr;
    SkinPicture *m_ffw = nullptr, *m_ffwSel = nullptr;
    SkinPicture *m_stop1 = nullptr, *m_stopSel = nullptr;
    SkinPicture *m_pause = nullptr, *m_pauseSel = nullptr;
    SkinPicture *m_play1 = nullptr, *m_playSel = nullptr;
    SkinPicture *m_load = nullptr, *m_loadSel = nullptr;
    SkinPicture *m_volIM = nullptr;
    SkinLabel *m_label6 = nullptr;
    SkinPicture *m_volUp = nullptr, *m_volUpSel = nullptr;
    SkinPicture *m_volDn = nullptr, *m_volDnSel = nullptr;
    std::array<SkinPicture *, 20> m_v{};
    SkinPicture *m_statusPlay = nullptr, *m_statusStop = nullptr;
    SkinPicture *m_stereoON = nullptr, *m_monoON = nullptr;
    SkinLabel *m_label1 = nullptr, *m_label3 = nullptr, *m_label4 = nullptr;
    SkinLabel *m_label5 = nullptr;
    QLabel *m_label2 = nullptr;
    LevelMeterBox *m_picPeakVol = nullptr;
    SkinPicture *m_khzIMG = nullptr, *m_kbpsIMG = nullptr;
    SkinLabel *m_label12 = nullptr, *m_label13 = nullptr;
    SeekTrack *m_picture10 = nullptr;
    QLineEdit *m_mp3Load = nullptr, *m_txtVersionNumber = nullptr;
    QLineEdit *m_text10 = nullptr, *m_text11 = nullptr;
    QLineEdit *m_progressBar2 = nullptr;
    QTimer *m_timer1 = nullptr, *m_timer2 = nullptr, *m_timer4 = nullptr, *m_timer5 = nullptr,
           *m_timer6 = nullptr, *m_timer54 = nullptr, *m_timer55 = nullptr;
    QMenu *m_mnuFile = nullptr, *m_mnuTools2 = nullptr;

    // Fields that outlive the controls.
    CommonDialog m_commonDialog1;
    QString TitleText;
    QString MarqueeText;
    // The file that Play opened and started itself, until the step that Play armed runs.
    QString m_startedByPlay;
    // One twip of the thumb's track stands for 10 frames.
    ThumbDrag m_thumbDrag{10};
    HMIXER MixerHandle = 0;
    SingleInstance *m_instance = nullptr;
    // Without a notification area the player keeps a taskbar entry and minimises there,
    // so that it can always be brought back. Decided when the window is made.
    bool m_taskbarEntry = false;
    MenuPopper m_menuPopper;

    // The level meter's link to the mixer, set up once by start-up and kept for the run;
    // PeakDetails reads into m_peakValue.
    MIXERCONTROL PeakControl;
    MIXERCONTROLDETAILS PeakDetails;
    std::int32_t m_peakValue = 0;
    // Where the next figure of the trace ends, twips; the end height of the last one.
    qint32 TraceX = 0;
    // How far each figure moves the trace, as the preferences last said; none holds it.
    std::optional<double> m_meterStep;
    float TraceLastY = 0;
    // When the 16 ms period of the next figure ends.
    std::chrono::steady_clock::time_point m_nextFigureAt;

    friend class TestPlayer;
    friend class TestTitle;
    friend class TestAudio;
};
