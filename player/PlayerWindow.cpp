#include "player/PlayerWindow.h"
#include "platform/DrawingTimers.h"

#include "app/Jorvane.h"
#include "player/LevelMeterBox.h"
#include "engine/AbstractMp3Play.h"
#include "platform/FileDrop.h"
#include "platform/SeekTrack.h"
#include "platform/SkinLabel.h"
#include "platform/SkinPicture.h"
#include "platform/Twips.h"
#include "settings/PreferencesWindow.h"
#include "strip/StripWindow.h"

#include <QAction>
#include <QLineEdit>
#include <QMenu>
#include <QTimer>

namespace {
// "MS Sans Serif" and "Verdana" at a point size of the 96 dpi screens they were set for.
QFont skinFont(double points, bool bold) {
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPixelSize(static_cast<int>(std::lround(points * 96.0 / 72.0)));
    font.setBold(bold);
    return font;
}

void setTextColor(QWidget *widget, const QColor &color) {
    QPalette palette = widget->palette();
    palette.setColor(QPalette::WindowText, color);
    widget->setPalette(palette);
}

QLineEdit *hiddenField(const QString &name, const QString &text, QWidget *parent) {
    auto *field = new QLineEdit(text, parent);
    field->setObjectName(name);
    field->hide();
    return field;
}
} // namespace

PlayerWindow::PlayerWindow(QObject *parent) : Form(parent) {
    AbstractMp3Play *engine = Mp3Play1();
    connect(engine, &AbstractMp3Play::FramePlayed, this, &PlayerWindow::FramePlayed);
    connect(engine, &AbstractMp3Play::PlayEnded, this, &PlayerWindow::PlayEnded);
    PrepareLevelMeter = [this] {
        return prepareLevelMeter();
    };
}

// The notification-area icon must not outlive the application object.
PlayerWindow::~PlayerWindow() {
    Shell_NotifyIcon(NIM_DELETE, TrayIcon);
}

AbstractMp3Play *PlayerWindow::Mp3Play1() const {
    return jorvane().engine();
}

SkinPicture *PlayerWindow::picture(const QString &name, int left, int top, int width, int height,
                                const QString &tip) {
    auto *picture = new SkinPicture(name, window());
    picture->setObjectName(name);
    picture->setGeometry(twipsRect(left, top, width, height));
    picture->setToolTip(tip);
    return picture;
}

SkinLabel *PlayerWindow::label(const QString &name, const QString &text, int left, int top, int width,
                            int height, const QString &tip) {
    auto *label = new SkinLabel(text, window());
    label->setObjectName(name);
    label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    label->setGeometry(twipsRect(left, top, width, height));
    label->setToolTip(tip);
    return label;
}

QTimer *PlayerWindow::timer(const QString &name, int interval) {
    auto *timer = new QTimer(window());
    timer->setObjectName(name);
    timer->setInterval(interval);
    return timer;
}

// Controls are made bottom first: each later one lies over the earlier ones.
void PlayerWindow::createControls(FormWindow *window) {
    m_taskbarEntry = !HasNotificationArea();
    window->setWindowFlags(Qt::FramelessWindowHint | (m_taskbarEntry ? Qt::Window : Qt::Tool));
    window->setWindowTitle(Jorvane::title());
    window->setWindowIcon(QIcon(QStringLiteral(":/skin/icon.svg")));
    window->setFont(skinFont(8.25, false));
    window->setFixedSize(twipsToPixels(5745), twipsToPixels(2580));
    window->move(twipsToPixels(4935), twipsToPixels(4080));
    window->installEventFilter(this);
    AcceptFileDrops(window, {QStringLiteral("mp3")},
                    [this](const QString &path) { TakeFileChoice(path); });

    m_image1 = picture(QStringLiteral("Image1"), 0, 0, 5790, 2610);

    m_lblShowShade = label(QStringLiteral("lblShowShade"), QString(), 0, 0, 4965, 375,
                           QStringLiteral("Double-Click for WindowShade Mode..."));
    m_lblPromo = label(QStringLiteral("lblPromo"), QString(), 240, 1920, 1695, 615,
                       QStringLiteral("Click to Drag, or Double-Click to View!"));
    const int off[4][4] = {
        {3960, 600, 975, 135}, {4320, 600, 615, 135}, {3960, 240, 975, 135}, {3840, 240, 255, 495}};
    for (int i = 0; i < 4; ++i)
        m_lblOFF[i] = label(QStringLiteral("lblOFF%1").arg(i + 1), QString(), off[i][0], off[i][1],
                            off[i][2], off[i][3]);

    m_label6 = label(QStringLiteral("Label6"), QString(), 4630, 1635, 1060, 370);
    m_label6->setAttribute(Qt::WA_TranslucentBackground, false);
    m_label6->setAttribute(Qt::WA_NoSystemBackground, false);
    m_label6->setAutoFillBackground(true);
    QPalette black = m_label6->palette();
    black.setColor(QPalette::Window, Qt::black);
    m_label6->setPalette(black);

    const QColor clockBlue(0, 0, 255);
    m_label3 = label(QStringLiteral("Label3"), QStringLiteral("00"), 960, 330, 435, 435);
    m_label1 = label(QStringLiteral("Label1"), QStringLiteral(":"), 1380, 330, 0, 0);
    m_label4 = label(QStringLiteral("Label4"), QStringLiteral("00"), 1485, 330, 495, 375);
    // DejaVu Sans is wider than the face the clock was laid out for: narrowed to fit.
    QFont clockFont = skinFont(18, true);
    clockFont.setStretch(84);
    m_label3->setFont(clockFont);
    m_label4->setFont(clockFont);
    m_label1->setFont(skinFont(13.5, true));
    m_label1->adjustSize();
    for (QWidget *field : {m_label1, m_label3, m_label4})
        setTextColor(field, clockBlue);

    m_label5 = label(QStringLiteral("Label5"), QString(), 2205, 1320, 2610, 195,
                     QStringLiteral("Double-Click to Display/Edit Tags"));
    m_label5->setFont(skinFont(8.25, true));
    m_label5->setTextFormat(Qt::PlainText);
    setTextColor(m_label5, QColor(255, 0, 0));

    m_label2 = new QLabel(QStringLiteral("02"), window);
    m_label2->setObjectName(QStringLiteral("Label2"));
    m_label2->hide();

    const QString minTip = QStringLiteral("Minimize Jorvane");
    m_minSel = picture(QStringLiteral("MinSel"), 5040, 120, 195, 180, minTip);
    m_min = picture(QStringLiteral("Min"), 5040, 120, 195, 180, minTip);
    const QString shadeTip = QStringLiteral("Go to Window Shade Mode");
    m_shadeSel = picture(QStringLiteral("ShadeSel"), 5245, 120, 195, 180, shadeTip);
    m_shade = picture(QStringLiteral("Shade"), 5245, 120, 195, 180, shadeTip);
    const QString closeTip = QStringLiteral("Exit Jorvane");
    m_closeSel = picture(QStringLiteral("CloseSel"), 5460, 120, 195, 180, closeTip);
    m_close1 = picture(QStringLiteral("Close1"), 5460, 120, 195, 180, closeTip);
    const QString repTip = QStringLiteral("Repeat On/Off");
    m_repsel = picture(QStringLiteral("repsel"), 5440, 450, 240, 285, repTip);
    m_rep = picture(QStringLiteral("Rep"), 5440, 450, 240, 285, repTip);
    m_tags = picture(QStringLiteral("tags"), 5480, 730, 195, 210, QStringLiteral("Show/Edit Tags"));
    m_image3 = picture(QStringLiteral("Image3"), 5480, 945, 195, 210,
                       QStringLiteral("Display Preferences"));
    m_toolsMnu = picture(QStringLiteral("ToolsMnu"), 5465, 1165, 195, 225,
                         QStringLiteral("Display Tool Options"));

    const int toolSize[7][2] = {{735, 240}, {750, 240}, {765, 255}, {780, 270},
                                {795, 270}, {780, 255}, {765, 240}};
    for (int i = 6; i >= 0; --i) {
        const bool first = i == 0;
        m_tool[i] = picture(QStringLiteral("tool%1").arg(i + 1), first ? 4210 : 4200, 360,
                            toolSize[i][0], toolSize[i][1],
                            first ? QStringLiteral("Display Tool Options")
                                  : QStringLiteral("Display Mp3 Tools"));
    }

    m_enc = picture(QStringLiteral("Enc"), 83, 1200, 240, 180,
                    QStringLiteral("Load Mp3 Hi-Fi Encoder"));
    m_dec = picture(QStringLiteral("Dec"), 80, 990, 240, 180, QStringLiteral("Load Mp3 Decoder"));

    m_rwdSel =
        picture(QStringLiteral("RwdSel"), 2640, 2092, 420, 345, QStringLiteral("Back Track"));
    m_back = picture(QStringLiteral("back"), 2640, 2092, 420, 345, QStringLiteral("Back Track"));
    m_ffwSel =
        picture(QStringLiteral("FFWSel"), 3105, 2092, 435, 345, QStringLiteral("Forward Track"));
    m_ffw = picture(QStringLiteral("ffw"), 3105, 2092, 435, 345, QStringLiteral("Forward Track"));
    m_stopSel = picture(QStringLiteral("StopSel"), 3580, 2085, 420, 345, QStringLiteral("Stop"));
    m_stop1 = picture(QStringLiteral("Stop1"), 3580, 2085, 420, 345, QStringLiteral("Stop"));
    m_pauseSel =
        picture(QStringLiteral("PauseSel"), 4040, 2092, 420, 345, QStringLiteral("Pause/UnPause"));
    m_pause =
        picture(QStringLiteral("Pause"), 4040, 2092, 420, 345, QStringLiteral("Pause/UnPause"));
    m_playSel = picture(QStringLiteral("PlaySel"), 4520, 2092, 420, 345, QStringLiteral("Play"));
    m_play1 = picture(QStringLiteral("Play1"), 4520, 2092, 420, 345, QStringLiteral("Play"));
    m_loadSel =
        picture(QStringLiteral("LoadSel"), 5160, 2085, 375, 345, QStringLiteral("Load File"));
    m_load = picture(QStringLiteral("Load"), 5160, 2085, 375, 345, QStringLiteral("Load File"));

    m_volIM =
        picture(QStringLiteral("VolIM"), 4890, 1665, 540, 345, QStringLiteral("Volume Control"));
    const QString downTip = QStringLiteral("Decrease Volume Level 5%");
    m_volDnSel = picture(QStringLiteral("VolDnSel"), 4695, 1680, 285, 330, downTip);
    m_volDn = picture(QStringLiteral("volDn"), 4680, 1680, 285, 330, downTip);
    const QString upTip = QStringLiteral("Increase Volume Level 5%");
    m_volUpSel = picture(QStringLiteral("VolUpSel"), 5370, 1680, 285, 330, upTip);
    m_volUp = picture(QStringLiteral("VolUp"), 5385, 1680, 285, 330, upTip);
    for (int i = 0; i < 20; ++i) {
        m_v[i] = picture(QStringLiteral("v%1").arg(i + 1), 5085, 1440 - 45 * i, 255, 45);
        m_v[i]->setShown(false);
    }

    const QString statusTip = QStringLiteral("Mp3 Status Indicator");
    m_statusPlay = picture(QStringLiteral("StatusPlay"), 105, 600, 200, 90, statusTip);
    m_statusStop = picture(QStringLiteral("StatusStop"), 120, 480, 195, 90, statusTip);
    m_stereoON = picture(QStringLiteral("StereoON"), 960, 1200, 765, 330,
                         QStringLiteral("Output IN STEREO!"));
    m_monoON = picture(QStringLiteral("MonoON"), 960, 1200, 705, 300);

    m_picPeakVol = new LevelMeterBox(window);
    m_picPeakVol->setGeometry(twipsRect(890, 720, 3870, 495));
    m_khzIMG = new SkinPicture(QStringLiteral("KhZIMG"), m_picPeakVol);
    m_khzIMG->setObjectName(QStringLiteral("KhZIMG"));
    m_khzIMG->setGeometry(twipsRect(2760, 0, 465, 210));
    m_khzIMG->setToolTip(QStringLiteral("Mp3 KhZ"));
    m_kbpsIMG = new SkinPicture(QStringLiteral("KbpsIMG"), m_picPeakVol);
    m_kbpsIMG->setObjectName(QStringLiteral("KbpsIMG"));
    m_kbpsIMG->setGeometry(twipsRect(2760, 255, 465, 210));
    m_kbpsIMG->setToolTip(QStringLiteral("Mp3 Kbps"));
    for (SkinLabel **rate : {&m_label12, &m_label13}) {
        const bool first = rate == &m_label12;
        *rate = new SkinLabel(QString(), m_picPeakVol);
        (*rate)->setObjectName(first ? QStringLiteral("Label12") : QStringLiteral("Label13"));
        (*rate)->setFont(skinFont(8.25, true));
        setTextColor(*rate, QColor(0, 0, 255));
        (*rate)->move(twipsToPixels(first ? 3240 : 3225), twipsToPixels(first ? 45 : 255));
    }

    m_picture10 = new SeekTrack(QStringLiteral("Picture11"), window);
    m_picture10->setObjectName(QStringLiteral("Picture10"));
    m_picture10->setTwipsGeometry(325, 1740, 3398, 135);
    m_picture10->setAutoFillBackground(false);
    QPalette track = m_picture10->palette();
    track.setColor(QPalette::Window, QColor(0x40, 0x40, 0x40));
    m_picture10->setPalette(track);
    m_picture10->setLineStyle(Qt::black, 3, Qt::SolidLine);
    m_picture10->setLine1Y(60);
    m_picture10->setLine1X2(3240);
    m_picture10->Picture11()->setObjectName(QStringLiteral("Picture11"));
    m_picture10->setThumbSize(285, 105);

    m_mp3Load = hiddenField(QStringLiteral("Mp3Load"), QStringLiteral("Mp3Load"), window);
    m_txtVersionNumber =
        hiddenField(QStringLiteral("txtVersionNumber"), QStringLiteral("txtVersionNumber"), window);
    m_text10 = hiddenField(QStringLiteral("Text10"), QStringLiteral("Text10"), window);
    m_text11 = hiddenField(QStringLiteral("Text11"), QStringLiteral("Text11"), window);
    m_progressBar2 = hiddenField(QStringLiteral("ProgressBar2"), QString(), window);
    m_progressBar2->setEnabled(false);

    m_timer1 = timer(QStringLiteral("Timer1"), 1000);
    m_timer2 = timer(QStringLiteral("Timer2"), 100);
    m_timer4 = timer(QStringLiteral("Timer4"), 75);
    m_timer5 = timer(QStringLiteral("Timer5"), 100);
    // The meter's figures stand for 16 ms each, the shortest period the original window
    // timers gave; they are drawn three or four at a time, with every other batch in the
    // wake-up of the title's timers.
    m_timer6 = timer(QStringLiteral("Timer6"), 50);
    m_timer54 = timer(QStringLiteral("Timer54"), 50);
    m_timer55 = timer(QStringLiteral("Timer55"), 50);

    for (SkinPicture *hidden :
         {m_minSel, m_shadeSel, m_closeSel, m_repsel, m_rwdSel, m_ffwSel, m_stopSel, m_pauseSel,
          m_playSel, m_loadSel, m_volDnSel, m_volUpSel, m_stereoON, m_monoON})
        hidden->setShown(false);
    for (int i = 1; i < 7; ++i)
        m_tool[i]->setShown(false);

    createMenus(window);
    connectControls();

    auto *drawing = new DrawingTimers(window);
    drawing->add(m_timer2, [this](qint64 missed) { moveMarquee(missed); });
    drawing->add(m_timer5, [this](qint64 missed) {
        for (qint64 step = 0; step < missed % GlowColours; ++step)
            Timer5_Timer();
    });
    drawing->add(m_timer6, [this](qint64 missed) {
        drawDueFigures(std::chrono::milliseconds(m_timer6->interval() * (missed + 1)));
    });
}

void PlayerWindow::forgetControls() {
    m_image1 = nullptr;
    m_lblShowShade = m_lblPromo = m_label6 = nullptr;
    m_min = m_minSel = m_shade = m_shadeSel = m_close1 = m_closeSel = nullptr;
    m_rep = m_repsel = m_tags = m_image3 = m_toolsMnu = nullptr;
    m_tool.fill(nullptr);
    m_lblOFF.fill(nullptr);
    m_enc = m_dec = nullptr;
    m_back = m_rwdSel = m_ffw = m_ffwSel = m_stop1 = m_stopSel = nullptr;
    m_pause = m_pauseSel = m_play1 = m_playSel = m_load = m_loadSel = nullptr;
    m_volIM = m_volUp = m_volUpSel = m_volDn = m_volDnSel = nullptr;
    m_v.fill(nullptr);
    m_statusPlay = m_statusStop = m_stereoON = m_monoON = nullptr;
    m_label1 = m_label3 = m_label4 = m_label5 = m_label12 = m_label13 = nullptr;
    m_label2 = nullptr;
    m_picPeakVol = nullptr;
    m_khzIMG = m_kbpsIMG = nullptr;
    m_picture10 = nullptr;
    m_mp3Load = m_txtVersionNumber = m_text10 = m_text11 = m_progressBar2 = nullptr;
    m_timer1 = m_timer2 = m_timer4 = m_timer5 = m_timer6 = m_timer54 = m_timer55 = nullptr;
    m_mnuFile = m_mnuTools2 = nullptr;
}

void PlayerWindow::createMenus(FormWindow *window) {
    m_mnuFile = new QMenu(QStringLiteral("Options"), window);
    m_mnuFile->setObjectName(QStringLiteral("mnuFile"));
    m_mnuTools2 = new QMenu(QStringLiteral("Mp3 Production Tools..."), m_mnuFile);
    m_mnuTools2->setObjectName(QStringLiteral("mnuTools2"));

    // The shortcuts also work while the player window is active and the menu closed.
    auto item = [window](QMenu *menu, const QString &name, const QString &caption,
                         const QKeySequence &shortcut, auto &&action) {
        QAction *a = menu->addAction(caption);
        a->setObjectName(name);
        if (!shortcut.isEmpty()) {
            a->setShortcut(shortcut);
            a->setShortcutContext(Qt::WindowShortcut);
            window->addAction(a);
        }
        QObject::connect(a, &QAction::triggered, window, action);
        return a;
    };
    const QKeySequence none;
    PlayerWindow *self = this;

    item(m_mnuFile, "mnuEye", "Harbex Studios!", QKeySequence("Ctrl+B"),
         [self] { self->openMakerSite(); });
    m_mnuFile->addSeparator();
    QAction *tools = m_mnuFile->addMenu(m_mnuTools2);
    tools->setObjectName(QStringLiteral("mnuTools2"));
    m_mnuFile->addSeparator();
    item(m_mnuFile, "mnuLoad", "Play File", QKeySequence("Ctrl+L"),
         [self] { self->ChooseMp3File(); });
    item(m_mnuFile, "mnuPlaylist", "Playlist Editor", QKeySequence("Ctrl+E"),
         [self] { self->showPlaylistMessage(); });
    item(m_mnuFile, "mnuInfo", "File Info (Tags)", QKeySequence("Ctrl+F"),
         [self] { self->showTags(); });
    m_mnuFile->addSeparator();
    item(m_mnuFile, "mnuShade", "Windowshade Mode", none, [self] {
        self->Hide();
        jorvane().shade()->Show();
    });
    item(m_mnuFile, "mnuNormal", "Normal Mode", none, [self] { self->NormalMode(); });
    item(m_mnuFile, "mnuMin", "Minimize to Systray", none, [self] { self->MenuMinimize(); });
    m_mnuFile->addSeparator();
    item(m_mnuFile, "mnuPref", "Preferences", QKeySequence("Ctrl+P"),
         [] { jorvane().pref()->Show(); });
    m_mnuFile->addSeparator();
    item(m_mnuFile, "mnuUpdate", "Online Updates", QKeySequence("Ctrl+U"),
         [self] { self->showUpdate(); });
    item(m_mnuFile, "mnuWeb", "Jorvane's Web Site", QKeySequence("Ctrl+W"),
         [self] { self->openMakerSite(); });
    m_mnuFile->addSeparator();
    item(m_mnuFile, "mnuDecode", "MP3 to WAV Decoder", QKeySequence("Shift+F1"),
         [self] { self->showDecoder(); });
    item(m_mnuFile, "mnuEncode", "WAV to MP3 Hi-Fi Encoder", QKeySequence("Shift+F3"),
         [self] { self->showEncoder(); });
    m_mnuFile->addSeparator();
    item(m_mnuFile, "mnuAbout2", "About", QKeySequence("Ctrl+D"), [] { jorvane().pref()->Show(); });
    m_mnuFile->addSeparator();
    item(m_mnuFile, "mnuENCEXIT", "Exit Mp3 Encoder Utility", none,
         [self] { self->closeEncoder(); });
    item(m_mnuFile, "mnuDECEXIT", "Exit Mp3 Decoder Utility", none,
         [self] { self->closeDecoder(); });
    m_mnuFile->addSeparator();
    item(m_mnuFile, "mnuExit2", "Exit Jorvane", QKeySequence("Ctrl+X"),
         [self] { self->ExitProgram(); });

    item(m_mnuTools2, "mnuDecode2", "Mp3 to WAV Decoder", QKeySequence("Ctrl+F3"),
         [self] { self->showDecoder(); });
    item(m_mnuTools2, "mnuEncode2", "WAV to Mp3 Hi-Fi Encoder", QKeySequence("Ctrl+F4"),
         [self] { self->showEncoder(); });
    m_mnuTools2->addSeparator();
    item(m_mnuTools2, "mnuPref3", "Preferences", QKeySequence("Ctrl+A"),
         [] { jorvane().pref()->Show(); });
}

SkinLabel *PlayerWindow::Label1() {
    window();
    return m_label1;
}
SkinLabel *PlayerWindow::Label3() {
    window();
    return m_label3;
}
SkinLabel *PlayerWindow::Label4() {
    window();
    return m_label4;
}
SkinLabel *PlayerWindow::Label5() {
    window();
    return m_label5;
}
SkinLabel *PlayerWindow::Label12() {
    window();
    return m_label12;
}
SkinLabel *PlayerWindow::Label13() {
    window();
    return m_label13;
}
QLabel *PlayerWindow::Label2() {
    window();
    return m_label2;
}
QLineEdit *PlayerWindow::Mp3Load() {
    window();
    return m_mp3Load;
}
QLineEdit *PlayerWindow::txtVersionNumber() {
    window();
    return m_txtVersionNumber;
}
QLineEdit *PlayerWindow::Text10() {
    window();
    return m_text10;
}
QLineEdit *PlayerWindow::Text11() {
    window();
    return m_text11;
}
QLineEdit *PlayerWindow::ProgressBar2() {
    window();
    return m_progressBar2;
}
LevelMeterBox *PlayerWindow::picPeakVol() {
    window();
    return m_picPeakVol;
}
SeekTrack *PlayerWindow::Picture10() {
    window();
    return m_picture10;
}
SkinPicture *PlayerWindow::StatusPlay() {
    window();
    return m_statusPlay;
}
SkinPicture *PlayerWindow::StatusStop() {
    window();
    return m_statusStop;
}
SkinPicture *PlayerWindow::StereoON() {
    window();
    return m_stereoON;
}
SkinPicture *PlayerWindow::MonoON() {
    window();
    return m_monoON;
}
SkinPicture *PlayerWindow::v(int index) {
    window();
    return index >= 1 && index <= 20 ? m_v[index - 1] : nullptr;
}
QTimer *PlayerWindow::Timer1() {
    window();
    return m_timer1;
}
QTimer *PlayerWindow::Timer2() {
    window();
    return m_timer2;
}
QTimer *PlayerWindow::Timer4() {
    window();
    return m_timer4;
}
QTimer *PlayerWindow::Timer5() {
    window();
    return m_timer5;
}
QTimer *PlayerWindow::Timer6() {
    window();
    return m_timer6;
}
QTimer *PlayerWindow::Timer54() {
    window();
    return m_timer54;
}
QTimer *PlayerWindow::Timer55() {
    window();
    return m_timer55;
}
QMenu *PlayerWindow::mnuFile() {
    window();
    return m_mnuFile;
}
QMenu *PlayerWindow::mnuTools2() {
    window();
    return m_mnuTools2;
}
