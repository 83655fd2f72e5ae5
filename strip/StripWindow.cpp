#include "strip/StripWindow.h"

#include "app/Jorvane.h"
#include "player/PlayerWindow.h"
#include "engine/AbstractMp3Play.h"
#include "platform/FileDrop.h"
#include "platform/SeekTrack.h"
#include "platform/SkinLabel.h"
#include "platform/SkinPicture.h"
#include "platform/Twips.h"
#include "platform/WindowServices.h"

#include <QCursor>
#include <QMenu>
#include <QTimer>
#include <cmath>

namespace {
// The clock of the strip: MS Sans Serif 8.25 bold on a 96 dpi screen, light blue whatever
// the clock colour preference says.
SkinLabel *clockLabel(const QString &name, const QString &text, QWidget *parent) {
    auto *label = new SkinLabel(text, parent);
    label->setObjectName(name);
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPixelSize(11);
    font.setBold(true);
    label->setFont(font);
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, QColor(0xC0, 0xC0, 0xFF));
    label->setPalette(palette);
    label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    return label;
}

PlayerWindow *player() {
    return jorvane().player();
}

AbstractMp3Play *engine() {
    return jorvane().engine();
}

void pressedLook(SkinPicture *normal, SkinPicture *pressed) {
    normal->setShown(false);
    pressed->setShown(true);
}

void restoreLook(SkinPicture *normal, SkinPicture *pressed) {
    pressed->setShown(false);
    normal->setShown(true);
}
} // namespace

StripWindow::StripWindow(QObject *parent) : Form(parent) {}

SkinPicture *StripWindow::picture(const QString &name, const QString &skin, int left, int top,
                               int width, int height, const QString &tip) {
    auto *picture = new SkinPicture(skin, window());
    picture->setObjectName(name);
    picture->setGeometry(twipsRect(left, top, width, height));
    picture->setToolTip(tip);
    return picture;
}

// Controls are made bottom first: the face lies under everything, the seek track over
// everything, and each pressed picture under its normal one.
void StripWindow::createControls(FormWindow *window) {
    window->setWindowFlags(Qt::FramelessWindowHint | Qt::Tool);
    window->setWindowTitle(Jorvane::title());
    window->setWindowIcon(QIcon(QStringLiteral(":/skin/icon.svg")));
    window->setFixedSize(twipsToPixels(4860), twipsToPixels(255));
    QPalette palette = window->palette();
    palette.setColor(QPalette::Window, QColor(0xC0, 0xC0, 0xC0));
    window->setPalette(palette);
    AcceptFileDrops(window, {QStringLiteral("mp3")},
                    [](const QString &path) { jorvane().player()->TakeFileChoice(path); });

    m_shadeFace = picture(QStringLiteral("ShadeFace"), QStringLiteral("ShadeFace"), -40, 0, 4935,
                          285, QStringLiteral("Doube-Click for Normal Mode"));
    const QString statusTip = QStringLiteral("Mp3 Status Indicator");
    m_statusStop = picture(QStringLiteral("StatusStop"), QStringLiteral("StatusStop"), 1080, 110,
                           195, 90, statusTip);
    m_statusPlay = picture(QStringLiteral("StatusPlay"), QStringLiteral("StatusPlay"), 1080, 110,
                           195, 90, statusTip);
    m_statusPlay->setShown(false);

    m_label3 = clockLabel(QStringLiteral("Label3"), QStringLiteral("00"), window);
    m_label3->setGeometry(twipsRect(1360, 45, 225, 195));
    m_label1 = clockLabel(QStringLiteral("Label1"), QStringLiteral(":"), window);
    m_label1->move(twipsToPixels(1600), twipsToPixels(30));
    m_label1->adjustSize();
    m_label4 = clockLabel(QStringLiteral("Label4"), QStringLiteral("00"), window);
    m_label4->setGeometry(twipsRect(1680, 45, 225, 195));

    m_backBut = picture(QStringLiteral("BackBut"), QStringLiteral("BackBut"), 2040, 30, 180, 165,
                        QStringLiteral("Back Track"));
    m_fwdBut = picture(QStringLiteral("FwdBut"), QStringLiteral("FwdBut"), 2280, 30, 180, 165,
                       QStringLiteral("Forward Track"));
    m_stopBut = picture(QStringLiteral("StopBut"), QStringLiteral("StopBut"), 2520, 30, 180, 165,
                        QStringLiteral("Stop!"));
    m_playBut = picture(QStringLiteral("PlayBut"), QStringLiteral("PlayBut"), 2760, 15, 195, 180,
                        QStringLiteral("Play"));
    m_pauseBUT = picture(QStringLiteral("PauseBUT"), QStringLiteral("PauseBUT"), 3000, 45, 180, 165,
                         QStringLiteral("Pause"));
    m_loadBut = picture(QStringLiteral("LoadBut"), QStringLiteral("LoadBut"), 3240, 0, 255, 195,
                        QStringLiteral("Load File"));

    const QString shadeTip = QStringLiteral("Go to Window Shade Mode");
    m_shadeSel = picture(QStringLiteral("ShadeSel"), QStringLiteral("shd_ShadeSel"), 4440, 30, 195,
                         180, shadeTip);
    m_shade =
        picture(QStringLiteral("Shade"), QStringLiteral("shd_Shade"), 4440, 30, 195, 180, shadeTip);
    const QString closeTip = QStringLiteral("Exit Jorvane");
    m_closeSel = picture(QStringLiteral("CloseSel"), QStringLiteral("shd_CloseSel"), 4650, 30, 195,
                         180, closeTip);
    m_close1 = picture(QStringLiteral("Close1"), QStringLiteral("shd_Close1"), 4650, 30, 195, 180,
                       closeTip);
    m_shadeSel->setShown(false);
    m_closeSel->setShown(false);

    m_picture10 = new SeekTrack(QStringLiteral("ShadePicture11"), window);
    m_picture10->setObjectName(QStringLiteral("Picture10"));
    m_picture10->setToolTip(QStringLiteral("Seekbar Control"));
    m_picture10->setTwipsGeometry(3500, 50, 765, 135);
    QPalette track = m_picture10->palette();
    track.setColor(QPalette::Window, QColor(0x40, 0x40, 0x40));
    m_picture10->setPalette(track);
    m_picture10->setLineStyle(QColor(255, 0, 0), 1, Qt::DotLine);
    m_picture10->setLine1Y(60);
    m_picture10->setLine1X2(720);
    m_picture10->Picture11()->setObjectName(QStringLiteral("Picture11"));
    m_picture10->Picture11()->setToolTip(QStringLiteral("Seek Bar Control"));
    m_picture10->setThumbSize(45, 105);
    m_picture10->setThumbTop(10);

    m_timer1 = new QTimer(window);
    m_timer1->setObjectName(QStringLiteral("Timer1"));
    m_timer1->setInterval(100);

    connectControls();
}

void StripWindow::connectControls() {
    for (SkinPicture *surface : {m_shadeFace, m_statusPlay, m_statusStop})
        connect(surface, &SkinPicture::mousePressed, this,
                [this](Qt::MouseButton button) { surfacePress(button); });
    for (SkinLabel *surface : {m_label1, m_label3, m_label4})
        connect(surface, &SkinLabel::mousePressed, this,
                [this](Qt::MouseButton button) { surfacePress(button); });
    connect(m_shadeFace, &SkinPicture::doubleClicked, this, &StripWindow::BackToPlayer);

    connect(m_stopBut, &SkinPicture::clicked, this, &StripWindow::StopBut_Click);
    connect(m_pauseBUT, &SkinPicture::clicked, this, &StripWindow::PauseBUT_Click);
    connect(m_playBut, &SkinPicture::clicked, this, &StripWindow::PlayBut_Click);
    connect(m_loadBut, &SkinPicture::clicked, this, &StripWindow::LoadBut_Click);
    connect(m_backBut, &SkinPicture::mousePressed, this, &StripWindow::BackBut_MouseDown);
    connect(m_fwdBut, &SkinPicture::mousePressed, this, &StripWindow::FwdBut_MouseDown);

    connect(m_shade, &SkinPicture::mousePressed, this,
            [this] { pressedLook(m_shade, m_shadeSel); });
    connect(m_shade, &SkinPicture::mouseReleased, this, [this] {
        restoreLook(m_shade, m_shadeSel);
        BackToPlayer();
    });
    connect(m_close1, &SkinPicture::mousePressed, this,
            [this] { pressedLook(m_close1, m_closeSel); });
    connect(m_close1, &SkinPicture::mouseReleased, this, [this] {
        restoreLook(m_close1, m_closeSel);
        player()->ExitProgram();
    });

    connect(m_picture10, &SeekTrack::thumbPressed, this, &StripWindow::Picture11_MouseDown);
    connect(m_picture10, &SeekTrack::thumbMoved, this, &StripWindow::Picture11_MouseMove);
    connect(m_picture10, &SeekTrack::thumbReleased, this, &StripWindow::Picture11_MouseUp);

    connect(m_timer1, &QTimer::timeout, this, &StripWindow::Timer1_Timer);
}

void StripWindow::forgetControls() {
    m_shadeFace = m_statusPlay = m_statusStop = nullptr;
    m_label1 = m_label3 = m_label4 = nullptr;
    m_backBut = m_fwdBut = m_stopBut = m_playBut = m_pauseBUT = m_loadBut = nullptr;
    m_shade = m_shadeSel = m_close1 = m_closeSel = nullptr;
    m_picture10 = nullptr;
    m_timer1 = nullptr;
}

// The strip appears above the player, where the player stood when the strip was made.
void StripWindow::onLoad() {
    const QPoint at = player()->window()->pos();
    window()->move(at.x() + twipsToPixels(500), at.y() - twipsToPixels(285));
    MakeTopmost(window());
    showPlayState();
}

void StripWindow::showPlayState() {
    player()->ShowPlayState(StatusPlay(), StatusStop());
}

void StripWindow::surfacePress(Qt::MouseButton button) {
    if (button != Qt::RightButton) {
        DragWindow(window());
        return;
    }
    QMenu *menu = player()->mnuFile();
    const QPoint at = QCursor::pos();
    if (m_menuPopper)
        m_menuPopper(menu, at);
    else
        menu->exec(at);
}

// Unlike the player's stop, the pending open-and-play step, the refresher, the level meter,
// the title and the player's lights are left as they are.
void StripWindow::StopBut_Click() {
    engine()->Stop();
    showPlayState();
}

// Unlike the player's pause, the refresher and the player's pictures are left alone.
void StripWindow::PauseBUT_Click() {
    engine()->Pause();
    showPlayState();
}

void StripWindow::PlayBut_Click() {
    player()->Play();
}

void StripWindow::LoadBut_Click() {
    player()->ChooseMp3File();
}

// The strip's jumps are the player's: from the last frame played, on the press.
void StripWindow::BackBut_MouseDown() {
    player()->JumpBack();
}

void StripWindow::FwdBut_MouseDown() {
    player()->JumpForward();
}

void StripWindow::BackToPlayer() {
    Hide();
    player()->Show();
    player()->window()->setWindowState(Qt::WindowNoState);
}

// Until the open-and-play step sizes the track for the file, it follows the engine's
// length at its own scale.
void StripWindow::Timer1_Timer() {
    const int length = engine()->TotalFrames() / 30 + 100;
    Picture10()->setWidthTwips(length);
    m_picture10->setLine1X2(length);
    showPlayState();
}

void StripWindow::Picture11_MouseDown(double x) {
    m_thumbDrag.press(x, Picture10());
}

void StripWindow::Picture11_MouseMove(double x) {
    m_thumbDrag.move(x, Picture10(), engine()->TotalFrames());
}

void StripWindow::Picture11_MouseUp() {
    engine()->Seek(m_thumbDrag.release(Picture10()));
}

SkinPicture *StripWindow::StatusPlay() {
    window();
    return m_statusPlay;
}
SkinPicture *StripWindow::StatusStop() {
    window();
    return m_statusStop;
}
SkinLabel *StripWindow::Label3() {
    window();
    return m_label3;
}
SkinLabel *StripWindow::Label4() {
    window();
    return m_label4;
}
SeekTrack *StripWindow::Picture10() {
    window();
    return m_picture10;
}
QTimer *StripWindow::Timer1() {
    window();
    return m_timer1;
}
