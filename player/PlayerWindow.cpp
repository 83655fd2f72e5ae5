/*
 * Builds the player window's face and wiring. The constructor connects the playback session and
 * the tray icon. createControls lays out every picture, label and timer in twips, bottom layer
 * first, and hides the pressed looks and other pictures that show only in some states. It then
 * makes the menus, connects the controls, and hands the three drawing timers to DrawingTimers,
 * whose handlers catch up on ticks that were missed. forgetControls sets every control pointer
 * back to null, and the menu getters return whatever createControls left in place.
 */
#include "player/PlayerWindow.h"
#include "platform/DrawingTimers.h"

#include "app/Jorvane.h"
#include "app/PlaybackSession.h"
#include "platform/FileDrop.h"
#include "platform/MarqueeLabel.h"
#include "platform/SeekTrack.h"
#include "platform/SkinFont.h"
#include "platform/SkinLabel.h"
#include "platform/SkinPicture.h"
#include "platform/Twips.h"
#include "player/LevelMeterBox.h"
#include "playlist/PlaylistBuilder.h"
#include "settings/PreferencesWindow.h"
#include "strip/StripWindow.h"

#include <QAction>
#include <QMenu>
#include <QTimer>

namespace {
// Only the WindowText role changes; the palette is copied and written back, so the widget keeps
// its other colours.
void setTextColor(QWidget *widget, const QColor &color) {
    QPalette palette = widget->palette();
    palette.setColor(QPalette::WindowText, color);
    widget->setPalette(palette);
}

// The marquee's step and the glow's, ms; the meter draws in the same wake-up, so that the
// window repaints once a tick.
constexpr int DrawingTick = 100;

// The volume bar's lowest segment's top edge and each segment's height, twips.
constexpr int VolumeBarBottom = 1440;
constexpr int VolumeSegmentHeight = 45;
} // namespace

// startupFromColours calls prepareLevelMeter only when it is set, and a false return from
// findPeakMeter makes that start-up run count as failed.
PlayerWindow::PlayerWindow(PlaybackSession *session, QObject *parent)
    : Form(parent), m_session(session) {
    prepareLevelMeter = [this] {
        return findPeakMeter();
    };
    // The session asks this window whenever it needs files from the user; askForFiles returns an
    // empty list when the dialog is cancelled.
    session->setFileAsker([this] { return askForFiles(); });
    // The session's signals are connected before any control exists; followPlayState checks
    // isLoaded for that reason, and the repeat handler checks m_repeatOn.
    connectSession();
    // Desktops put an icon's menu on the right button; the left one opens it as well.
    connect(&m_trayIcon, &TrayIcon::clicked, this, &PlayerWindow::trayClicked);
    connect(&m_trayIcon, &TrayIcon::rightClicked, this, &PlayerWindow::trayClicked);
    // A double click goes to its own handler; the single clicks of both buttons share trayClicked.
    connect(&m_trayIcon, &TrayIcon::doubleClicked, this, &PlayerWindow::trayDoubleClicked);
}

PlayerWindow::~PlayerWindow() = default;

// The name is both the object name and what SkinPicture is built from. The rectangle is converted
// from twips, and the picture is a child of window(), so it lies over every control made before
// it.
SkinPicture *PlayerWindow::picture(const QString &name, int left, int top, int width, int height,
                                   const QString &tip) {
    auto *picture = new SkinPicture(name, window());
    picture->setObjectName(name);
    picture->setGeometry(twipsRect(left, top, width, height));
    picture->setToolTip(tip);
    return picture;
}

SkinLabel *PlayerWindow::label(const QString &name, const QString &text, int left, int top,
                               int width, int height, const QString &tip) {
    // Labels made here are also children of window() and take the stacking order of their
    // creation, like the pictures.
    auto *label = new SkinLabel(text, window());
    label->setObjectName(name);
    label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    label->setGeometry(twipsRect(left, top, width, height));
    label->setToolTip(tip);
    return label;
}

// The timer is made stopped; the switchOn helpers and the handlers start it. The interval is in
// milliseconds.
QTimer *PlayerWindow::timer(const QString &name, int interval) {
    auto *timer = new QTimer(window());
    timer->setObjectName(name);
    timer->setInterval(interval);
    return timer;
}

// Controls are made bottom first: each later one lies over the earlier ones. Places and
// sizes are twips.
void PlayerWindow::createControls(FormWindow *window) {
    // With no notification area there is nowhere to put the tray icon, so the window becomes a
    // normal top-level window with a taskbar entry instead of a tool window.
    m_taskbarEntry = !HasNotificationArea();
    window->setWindowFlags(Qt::FramelessWindowHint | (m_taskbarEntry ? Qt::Window : Qt::Tool));
    window->setWindowTitle(Jorvane::title());
    window->setWindowIcon(QIcon(QStringLiteral(":/skin/icon.svg")));
    window->setFont(skinFont(8.25, false));
    window->setFixedSize(twipsToPixels(5745), twipsToPixels(2580));
    window->move(twipsToPixels(4935), twipsToPixels(4080));
    AcceptFileDrops(window, PlaylistBuilder::suffixes(),
                    [this](const QStringList &paths) { takeDroppedFiles(paths); });

    // Made first, so it lies under every other control; it is slightly larger than the fixed
    // window size and is clipped at the edges.
    m_background = picture(QStringLiteral("background"), 0, 0, 5790, 2610);

    m_stripModeArea = label(QStringLiteral("stripModeArea"), QString(), 0, 0, 4965, 375,
                            QStringLiteral("Double-Click for WindowShade Mode..."));
    m_promoArea = label(QStringLiteral("promoArea"), QString(), 240, 1920, 1695, 615,
                        QStringLiteral("Click to Drag, or Double-Click to View!"));
    // Each row holds left, top, width and height, in the order the label helper takes them.
    const int ringEdges[4][4] = {
        {3960, 600, 975, 135}, {4320, 600, 615, 135}, {3960, 240, 975, 135}, {3840, 240, 255, 495}};
    for (int i = 0; i < 4; ++i)
        m_toolsRingEdges[i] =
            label(QStringLiteral("toolsRingEdge%1").arg(i + 1), QString(), ringEdges[i][0],
                  ringEdges[i][1], ringEdges[i][2], ringEdges[i][3]);

    m_volumeBackdrop = label(QStringLiteral("volumeBackdrop"), QString(), 4630, 1635, 1060, 370);
    // These lines make this one label paint an opaque black Window background behind the volume
    // segments, instead of letting the skin show through.
    m_volumeBackdrop->setAttribute(Qt::WA_TranslucentBackground, false);
    m_volumeBackdrop->setAttribute(Qt::WA_NoSystemBackground, false);
    m_volumeBackdrop->setAutoFillBackground(true);
    QPalette black = m_volumeBackdrop->palette();
    black.setColor(QPalette::Window, Qt::black);
    m_volumeBackdrop->setPalette(black);

    const QColor clockBlue(0, 0, 255);
    m_clockMinutes =
        label(QStringLiteral("clockMinutes"), QStringLiteral("00"), 960, 330, 435, 435);
    // The colon is made with zero size and sized by adjustSize only after its own font is set, so
    // it takes just the room its text needs.
    m_clockColon = label(QStringLiteral("clockColon"), QStringLiteral(":"), 1380, 330, 0, 0);
    m_clockSeconds =
        label(QStringLiteral("clockSeconds"), QStringLiteral("00"), 1485, 330, 495, 375);
    // DejaVu Sans is wider than the face the clock was laid out for: narrowed to fit.
    QFont clockFont = skinFont(18, true);
    // Stretch 84 draws the glyphs at 84 percent of their normal width.
    clockFont.setStretch(84);
    m_clockMinutes->setFont(clockFont);
    m_clockSeconds->setFont(clockFont);
    m_clockColon->setFont(skinFont(13.5, true));
    m_clockColon->adjustSize();
    for (QWidget *field : {m_clockColon, m_clockMinutes, m_clockSeconds})
        setTextColor(field, clockBlue);

    // The marquee is made directly rather than through label(), so it keeps MarqueeLabel's own
    // alignment. PlayerTitle reaches it as m_titleMarquee for scrolling and glowing.
    m_titleMarquee = new MarqueeLabel(window);
    m_titleMarquee->setObjectName(QStringLiteral("titleMarquee"));
    m_titleMarquee->setGeometry(twipsRect(2205, 1320, 2610, 195));
    m_titleMarquee->setToolTip(QStringLiteral("Double-Click to Display/Edit Tags"));
    m_titleMarquee->setFont(skinFont(8.25, true));
    // Red is the first colour of the glow cycle and the stopped colour, so glowStep recognises it
    // and can start cycling from it.
    setTextColor(m_titleMarquee, QColor(255, 0, 0));

    const QString minTip = QStringLiteral("Minimize Jorvane");
    // Each pressed look is made just before its normal look at the same rectangle, so the normal
    // one lies on top. All pressed looks are hidden further down.
    m_minimizePressed = picture(QStringLiteral("minimize-pressed"), 5040, 120, 195, 180, minTip);
    m_minimize = picture(QStringLiteral("minimize"), 5040, 120, 195, 180, minTip);
    const QString stripTip = QStringLiteral("Go to Window Shade Mode");
    m_stripModePressed =
        picture(QStringLiteral("strip-mode-pressed"), 5245, 120, 195, 180, stripTip);
    m_stripModeButton = picture(QStringLiteral("strip-mode"), 5245, 120, 195, 180, stripTip);
    const QString closeTip = QStringLiteral("Exit Jorvane");
    m_closePressed = picture(QStringLiteral("close-pressed"), 5460, 120, 195, 180, closeTip);
    m_close = picture(QStringLiteral("close"), 5460, 120, 195, 180, closeTip);
    const QString repeatTip = QStringLiteral("Repeat On/Off");
    // Both repeat pictures share one place; which one shows is set from the session below and
    // later by the repeatChanged handler.
    m_repeatOn = picture(QStringLiteral("repeat-on"), 5440, 450, 240, 285, repeatTip);
    m_repeatOff = picture(QStringLiteral("repeat-off"), 5440, 450, 240, 285, repeatTip);
    m_propertiesButton = picture(QStringLiteral("properties"), 5480, 730, 195, 210,
                                 QStringLiteral("Show/Edit Tags"));
    m_preferencesButton = picture(QStringLiteral("preferences"), 5480, 945, 195, 210,
                                  QStringLiteral("Display Preferences"));
    m_toolsButton = picture(QStringLiteral("tools-menu"), 5465, 1165, 195, 225,
                            QStringLiteral("Display Tool Options"));

    const int frameSize[7][2] = {{735, 240}, {750, 240}, {765, 255}, {780, 270},
                                 {795, 270}, {780, 255}, {765, 240}};
    // The seven frames are made from the last to the first, so frame 1 lies on top. Only frame 1
    // sits at left 4210 and carries the tools-options tip; frames 2 to 7 are hidden after
    // creation.
    for (int i = 6; i >= 0; --i) {
        const bool first = i == 0;
        m_toolsFrames[i] = picture(QStringLiteral("tools-%1").arg(i + 1), first ? 4210 : 4200, 360,
                                   frameSize[i][0], frameSize[i][1],
                                   first ? QStringLiteral("Display Tool Options")
                                         : QStringLiteral("Display Mp3 Tools"));
    }

    m_encoderButton = picture(QStringLiteral("encoder"), 83, 1200, 240, 180,
                              QStringLiteral("Load Mp3 Hi-Fi Encoder"));
    m_decoderButton =
        picture(QStringLiteral("decoder"), 80, 990, 240, 180, QStringLiteral("Load Mp3 Decoder"));

    const QString backTip = QStringLiteral("Back Track");
    m_jumpBackPressed = picture(QStringLiteral("jump-back-pressed"), 2640, 2092, 420, 345, backTip);
    m_jumpBack = picture(QStringLiteral("jump-back"), 2640, 2092, 420, 345, backTip);
    const QString forwardTip = QStringLiteral("Forward Track");
    m_jumpForwardPressed =
        picture(QStringLiteral("jump-forward-pressed"), 3105, 2092, 435, 345, forwardTip);
    m_jumpForward = picture(QStringLiteral("jump-forward"), 3105, 2092, 435, 345, forwardTip);
    m_stopPressed =
        picture(QStringLiteral("stop-pressed"), 3580, 2085, 420, 345, QStringLiteral("Stop"));
    m_stop = picture(QStringLiteral("stop"), 3580, 2085, 420, 345, QStringLiteral("Stop"));
    const QString pauseTip = QStringLiteral("Pause/UnPause");
    m_pausePressed = picture(QStringLiteral("pause-pressed"), 4040, 2092, 420, 345, pauseTip);
    m_pause = picture(QStringLiteral("pause"), 4040, 2092, 420, 345, pauseTip);
    m_playPressed =
        picture(QStringLiteral("play-pressed"), 4520, 2092, 420, 345, QStringLiteral("Play"));
    m_play = picture(QStringLiteral("play"), 4520, 2092, 420, 345, QStringLiteral("Play"));
    const QString loadTip = QStringLiteral("Load File");
    m_loadPressed = picture(QStringLiteral("load-pressed"), 5160, 2085, 375, 345, loadTip);
    m_load = picture(QStringLiteral("load"), 5160, 2085, 375, 345, loadTip);

    m_volumePanel = picture(QStringLiteral("volume-panel"), 4890, 1665, 540, 345,
                            QStringLiteral("Volume Control"));
    const QString downTip = QStringLiteral("Decrease Volume Level 5%");
    // Unlike the other buttons, the volume pressed looks are not exactly over their normal looks:
    // down-pressed sits 15 twips right of down, and up-pressed 15 twips left of up.
    m_volumeDownPressed =
        picture(QStringLiteral("volume-down-pressed"), 4695, 1680, 285, 330, downTip);
    m_volumeDown = picture(QStringLiteral("volume-down"), 4680, 1680, 285, 330, downTip);
    const QString upTip = QStringLiteral("Increase Volume Level 5%");
    m_volumeUpPressed = picture(QStringLiteral("volume-up-pressed"), 5370, 1680, 285, 330, upTip);
    m_volumeUp = picture(QStringLiteral("volume-up"), 5385, 1680, 285, 330, upTip);
    // Segment i has its top at 1440 − 45·i, so segment 1 is at 1440 and segment 2 at 1395, each
    // touching the one below. All start hidden; showVolumeBar lights the lowest level / VolumeStep
    // segments.
    for (int i = 0; i < int(m_volumeSegments.size()); ++i) {
        m_volumeSegments[i] =
            picture(QStringLiteral("volume-%1").arg(i + 1), 5085,
                    VolumeBarBottom - VolumeSegmentHeight * i, 255, VolumeSegmentHeight);
        m_volumeSegments[i]->setShown(false);
    }

    const QString lightTip = QStringLiteral("Mp3 Status Indicator");
    m_lightPlaying = picture(QStringLiteral("light-playing"), 105, 600, 200, 90, lightTip);
    m_lightStopped = picture(QStringLiteral("light-stopped"), 120, 480, 195, 90, lightTip);
    m_stereo =
        picture(QStringLiteral("stereo"), 960, 1200, 765, 330, QStringLiteral("Output IN STEREO!"));
    m_mono = picture(QStringLiteral("mono"), 960, 1200, 705, 300);

    // The kHz and kbps signs and the two rate labels are children of the meter box, so their twips
    // positions are measured from the box's corner, not the window's.
    m_levelMeter = new LevelMeterBox(window);
    m_levelMeter->setGeometry(twipsRect(890, 720, 3870, 495));
    m_khzSign = new SkinPicture(QStringLiteral("khz"), m_levelMeter);
    m_khzSign->setObjectName(QStringLiteral("khz"));
    m_khzSign->setGeometry(twipsRect(2760, 0, 465, 210));
    m_khzSign->setToolTip(QStringLiteral("Mp3 KhZ"));
    m_kbpsSign = new SkinPicture(QStringLiteral("kbps"), m_levelMeter);
    m_kbpsSign->setObjectName(QStringLiteral("kbps"));
    m_kbpsSign->setGeometry(twipsRect(2760, 255, 465, 210));
    m_kbpsSign->setToolTip(QStringLiteral("Mp3 Kbps"));
    // Looping over the addresses of the two members lets one body fill both. The first pointer is
    // the sample rate, which lands at (3240, 45); the bit rate lands at (3225, 255).
    for (SkinLabel **rate : {&m_sampleRate, &m_bitRate}) {
        const bool first = rate == &m_sampleRate;
        *rate = new SkinLabel(QString(), m_levelMeter);
        (*rate)->setObjectName(first ? QStringLiteral("sampleRate") : QStringLiteral("bitRate"));
        (*rate)->setFont(skinFont(8.25, true));
        setTextColor(*rate, QColor(0, 0, 255));
        (*rate)->move(twipsToPixels(first ? 3240 : 3225), twipsToPixels(first ? 45 : 255));
    }

    // The seek line is black, 3 wide, drawn at y 60 up to 3240. The thumb gets its own object
    // name, apart from the bar's.
    m_seekBar = new SeekTrack(QStringLiteral("seek-thumb"), window);
    m_seekBar->setObjectName(QStringLiteral("seekBar"));
    m_seekBar->setTwipsGeometry(325, 1740, SeekBarWidthTwips, 135);
    m_seekBar->setAutoFillBackground(false);
    QPalette track = m_seekBar->palette();
    track.setColor(QPalette::Window, QColor(0x40, 0x40, 0x40));
    m_seekBar->setPalette(track);
    m_seekBar->setLineStyle(Qt::black, 3, Qt::SolidLine);
    m_seekBar->setLineY(60);
    m_seekBar->setLineEnd(3240);
    m_seekBar->thumb()->setObjectName(QStringLiteral("seekThumb"));
    m_seekBar->setThumbSize(SeekThumbWidthTwips, 105);

    m_marqueeTimer = timer(QStringLiteral("marqueeTimer"), DrawingTick);
    // The tools animation steps every 75 ms. Each volume repeat timer fires every 50 ms, so a held
    // volume button steps about twenty times a second.
    m_toolsAnimationTimer = timer(QStringLiteral("toolsAnimationTimer"), 75);
    m_glowTimer = timer(QStringLiteral("glowTimer"), DrawingTick);
    // The meter's figures stand for FigurePeriod each, however often they are drawn; six
    // or seven come with each tick of the title's timers.
    m_levelMeterTimer = timer(QStringLiteral("levelMeterTimer"), DrawingTick);
    m_volumeDownRepeat = timer(QStringLiteral("volumeDownRepeat"), 50);
    m_volumeUpRepeat = timer(QStringLiteral("volumeUpRepeat"), 50);

    // Stereo and mono stay hidden until a file reports its stream kind. Repeat-on is hidden here
    // and then set from the session two lines on.
    for (SkinPicture *hidden :
         {m_minimizePressed, m_stripModePressed, m_closePressed, m_repeatOn, m_jumpBackPressed,
          m_jumpForwardPressed, m_stopPressed, m_pausePressed, m_playPressed, m_loadPressed,
          m_volumeDownPressed, m_volumeUpPressed, m_stereo, m_mono})
        hidden->setShown(false);
    // Index 0 is skipped, leaving frame 1 of the tools animation as the only one shown.
    for (size_t i = 1; i < m_toolsFrames.size(); ++i)
        m_toolsFrames[i]->setShown(false);
    m_repeatOn->setShown(m_session->repeat());
    m_repeatOff->setShown(!m_session->repeat());

    // The menus exist before connectControls runs, so their pointers are already set when the
    // controls are connected.
    createMenus(window);
    connectControls();

    auto *drawing = new DrawingTimers(window);
    // The handler only makes up for missed ticks; the regular step comes from the timeout
    // connection to scrollTitle in connectTitle. With missed 0, moveMarquee returns at once.
    drawing->add(m_marqueeTimer, [this](qint64 missed) { moveMarquee(missed); });
    drawing->add(m_glowTimer, [this](qint64 missed) {
        // The cycle comes back to the same colour every GlowColours steps, so only the remainder
        // is replayed. With four colours, 6 missed ticks make 2 steps.
        for (qint64 step = 0; step < missed % GlowColours; ++step)
            glowStep();
    });
    drawing->add(m_levelMeterTimer, [this](qint64 missed) {
        // The meter is given the whole time since its last drawing: a 100 ms interval with 2
        // missed ticks hands drawDueFigures 300 ms.
        drawDueFigures(std::chrono::milliseconds(m_levelMeterTimer->interval() * (missed + 1)));
    });
}

// The pointers are only set to null, and nothing is deleted here. After this call, optionsMenu and
// toolsMenu return null, and the repeatChanged handler in connectSession returns early.
void PlayerWindow::forgetControls() {
    m_background = nullptr;
    m_stripModeArea = m_promoArea = m_volumeBackdrop = nullptr;
    m_minimize = m_minimizePressed = m_stripModeButton = m_stripModePressed = nullptr;
    m_close = m_closePressed = nullptr;
    m_repeatOff = m_repeatOn = m_propertiesButton = m_preferencesButton = m_toolsButton = nullptr;
    m_toolsFrames.fill(nullptr);
    m_toolsRingEdges.fill(nullptr);
    m_encoderButton = m_decoderButton = nullptr;
    m_jumpBack = m_jumpBackPressed = m_jumpForward = m_jumpForwardPressed = nullptr;
    m_stop = m_stopPressed = m_pause = m_pausePressed = nullptr;
    m_play = m_playPressed = m_load = m_loadPressed = nullptr;
    m_volumePanel = m_volumeUp = m_volumeUpPressed = m_volumeDown = m_volumeDownPressed = nullptr;
    m_volumeSegments.fill(nullptr);
    m_lightPlaying = m_lightStopped = m_stereo = m_mono = nullptr;
    m_clockColon = m_clockMinutes = m_clockSeconds = m_titleMarquee = nullptr;
    m_sampleRate = m_bitRate = nullptr;
    m_levelMeter = nullptr;
    m_khzSign = m_kbpsSign = nullptr;
    m_seekBar = nullptr;
    m_marqueeTimer = m_toolsAnimationTimer = m_glowTimer = m_levelMeterTimer = nullptr;
    m_volumeDownRepeat = m_volumeUpRepeat = nullptr;
    m_optionsMenu = m_toolsMenu = nullptr;
}

void PlayerWindow::createMenus(FormWindow *window) {
    // The options menu is a child of the window, and the tools menu a child of the options menu,
    // which also shows it as a submenu.
    m_optionsMenu = new QMenu(QStringLiteral("Options"), window);
    m_optionsMenu->setObjectName(QStringLiteral("optionsMenu"));
    m_toolsMenu = new QMenu(QStringLiteral("Mp3 Production Tools..."), m_optionsMenu);
    m_toolsMenu->setObjectName(QStringLiteral("toolsMenu"));

    // The shortcuts also work while the player window is active and the menu closed.
    auto item = [window](QMenu *menu, const QString &name, const QString &caption,
                         const QKeySequence &shortcut, auto &&action) {
        QAction *a = menu->addAction(caption);
        a->setObjectName(name);
        // Only items with a shortcut are added to the window; an empty key sequence leaves the
        // action reachable from the menu alone.
        if (!shortcut.isEmpty()) {
            a->setShortcut(shortcut);
            a->setShortcutContext(Qt::WindowShortcut);
            window->addAction(a);
        }
        // The window is the connection's context, so the action stops calling the lambda once the
        // window is destroyed. The lambda may take triggered's checked flag or ignore it.
        QObject::connect(a, &QAction::triggered, window, action);
        return a;
    };
    const QKeySequence none;
    PlayerWindow *self = this;
    const auto showPreferences = [] {
        jorvane().preferences()->Show();
    };

    QMenu *options = m_optionsMenu;
    // This item and Jorvane's Web Site further down both call openMakerSite.
    item(options, "makerSite", "Harbex Studios!", QKeySequence("Ctrl+B"),
         [self] { self->openMakerSite(); });
    options->addSeparator();
    QAction *tools = options->addMenu(m_toolsMenu);
    tools->setObjectName(QStringLiteral("toolsMenu"));
    options->addSeparator();
    item(options, "playFile", "Play File", QKeySequence("Ctrl+L"), [self] { self->chooseFile(); });
    item(options, "playlistEditor", "Playlist Editor", QKeySequence("Ctrl+E"),
         [self] { self->showPlaylistEditor(); });
    item(options, "nextTrack", "Next Track", QKeySequence("Ctrl+Right"),
         [self] { self->m_session->next(); });
    item(options, "previousTrack", "Previous Track", QKeySequence("Ctrl+Left"),
         [self] { self->m_session->previous(); });
    Playlist *list = m_session->playlist();
    // Both modes take the checked flag from triggered. setCheckable follows right after, so the
    // flag is the new mark when the user picks the item.
    QAction *repeatAll = item(options, "repeatAll", "Repeat List", none,
                              [list](bool on) { list->setRepeatAll(on); });
    QAction *shuffle =
        item(options, "shuffle", "Shuffle", none, [list](bool on) { list->setShuffle(on); });
    repeatAll->setCheckable(true);
    shuffle->setCheckable(true);
    // The marks follow the list, whichever window or media control changed its modes.
    const auto showModes = [list, repeatAll, shuffle] {
        repeatAll->setChecked(list->repeatAll());
        shuffle->setChecked(list->shuffle());
    };
    // The repeat-all action is the connection's context, so the link ends with the action. Calling
    // showModes once sets the marks from the list's current modes.
    connect(list, &Playlist::modesChanged, repeatAll, showModes);
    showModes();
    item(options, "fileInfo", "File Info (Tags)", QKeySequence("Ctrl+F"),
         [self] { self->showProperties(); });
    options->addSeparator();
    // Windowshade mode hides the player and shows the strip window in its place.
    item(options, "stripMode", "Windowshade Mode", none, [self] {
        self->Hide();
        jorvane().strip()->Show();
    });
    item(options, "normalMode", "Normal Mode", none, [self] { self->normalMode(); });
    item(options, "minimizeToTray", "Minimize to Systray", none, [self] { self->menuMinimize(); });
    options->addSeparator();
    item(options, "preferences", "Preferences", QKeySequence("Ctrl+P"), showPreferences);
    options->addSeparator();
    item(options, "onlineUpdates", "Online Updates", QKeySequence("Ctrl+U"),
         [self] { self->showUpdate(); });
    item(options, "webSite", "Jorvane's Web Site", QKeySequence("Ctrl+W"),
         [self] { self->openMakerSite(); });
    options->addSeparator();
    // The decoder and encoder each have two items with different shortcuts: Shift+F1 and Shift+F3
    // here, Ctrl+F3 and Ctrl+F4 in the tools menu.
    item(options, "decoder", "MP3 to WAV Decoder", QKeySequence("Shift+F1"),
         [self] { self->showDecoder(); });
    item(options, "encoder", "WAV to MP3 Hi-Fi Encoder", QKeySequence("Shift+F3"),
         [self] { self->showEncoder(); });
    options->addSeparator();
    // About shows the preferences window, the same as the Preferences items.
    item(options, "about", "About", QKeySequence("Ctrl+D"), showPreferences);
    options->addSeparator();
    item(options, "exitEncoder", "Exit Mp3 Encoder Utility", none,
         [self] { self->closeEncoder(); });
    item(options, "exitDecoder", "Exit Mp3 Decoder Utility", none,
         [self] { self->closeDecoder(); });
    options->addSeparator();
    item(options, "exit", "Exit Jorvane", QKeySequence("Ctrl+X"), [self] { self->exitProgram(); });

    item(m_toolsMenu, "toolsDecoder", "Mp3 to WAV Decoder", QKeySequence("Ctrl+F3"),
         [self] { self->showDecoder(); });
    item(m_toolsMenu, "toolsEncoder", "WAV to Mp3 Hi-Fi Encoder", QKeySequence("Ctrl+F4"),
         [self] { self->showEncoder(); });
    m_toolsMenu->addSeparator();
    item(m_toolsMenu, "toolsPreferences", "Preferences", QKeySequence("Ctrl+A"), showPreferences);
}

// window() is called before the member is read. createControls sets this pointer and
// forgetControls clears it, so a null return means the controls are not in place.
QMenu *PlayerWindow::optionsMenu() {
    window();
    return m_optionsMenu;
}

// Same pattern as optionsMenu: the tools menu is made in createMenus and set back to null by
// forgetControls.
QMenu *PlayerWindow::toolsMenu() {
    window();
    return m_toolsMenu;
}
