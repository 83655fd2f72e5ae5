/*
 * Builds the window-shade strip: a frameless tool window holding a face picture, two status lights
 * in one place, a minutes:seconds clock, a seek track with its thumb and a 100 ms timer. Each
 * accessor calls window() first, so reaching a control makes the strip. On load the strip moves
 * near the player, stays on top and takes the player's play state into its lights.
 */
#include "shade/frmShade.h"

#include "app/Jorvane.h"
#include "app/frmPlayer.h"
#include "platform/SeekTrack.h"
#include "platform/SkinLabel.h"
#include "platform/SkinPicture.h"
#include "platform/Twips.h"
#include "platform/WindowServices.h"

#include <QTimer>

namespace {
// The control's object name and its skin name are passed apart, although every caller here gives
// the same text. The place is already in pixels.
SkinPicture *picture(const QString &control, const QString &skin, QRect place, QWidget *parent) {
    auto *picture = new SkinPicture(skin, parent);
    picture->setObjectName(control);
    picture->setGeometry(place);
    return picture;
}

// Whatever the text, the label gets the same 11 pixel bold face, light blue, set at its top left.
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
} // namespace

frmShade::frmShade(QObject *parent) : Form(parent) {}

// Siblings made later lie above earlier ones, so the face goes first and lies under everything.
void frmShade::createControls(FormWindow *window) {
    window->setWindowFlags(Qt::FramelessWindowHint | Qt::Tool);
    window->setWindowTitle(Jorvane::title());
    window->setWindowIcon(QIcon(QStringLiteral(":/skin/frmPlayer.svg")));
    window->setFixedSize(twipsToPixels(4860), twipsToPixels(255));
    QPalette palette = window->palette();
    palette.setColor(QPalette::Window, QColor(0xC0, 0xC0, 0xC0));
    window->setPalette(palette);

    // Starting at -40 twips and 4935 wide, the face overhangs the 4860 twip window by 40 twips on
    // the left and 35 on the right.
    m_shadeFace = picture(QStringLiteral("ShadeFace"), QStringLiteral("ShadeFace"),
                          twipsRect(-40, 0, 4935, 285), window);
    m_shadeFace->setToolTip(QStringLiteral("Doube-Click for Normal Mode"));
    const QString statusTip = QStringLiteral("Mp3 Status Indicator");
    m_statusStop = picture(QStringLiteral("StatusStop"), QStringLiteral("StatusStop"),
                           twipsRect(1080, 110, 195, 90), window);
    m_statusStop->setToolTip(statusTip);
    // The play light is made after the stop light and covers the same rectangle. It starts hidden,
    // so the stop light shows.
    m_statusPlay = picture(QStringLiteral("StatusPlay"), QStringLiteral("StatusPlay"),
                           twipsRect(1080, 110, 195, 90), window);
    m_statusPlay->setToolTip(statusTip);
    m_statusPlay->setShown(false);

    m_label3 = clockLabel(QStringLiteral("Label3"), QStringLiteral("00"), window);
    m_label3->setGeometry(twipsRect(1360, 45, 225, 195));
    // The colon's size follows its text through adjustSize; the two numbers have fixed 225 by 195
    // twip boxes.
    m_label1 = clockLabel(QStringLiteral("Label1"), QStringLiteral(":"), window);
    m_label1->move(twipsToPixels(1600), twipsToPixels(30));
    m_label1->adjustSize();
    m_label4 = clockLabel(QStringLiteral("Label4"), QStringLiteral("00"), window);
    m_label4->setGeometry(twipsRect(1680, 45, 225, 195));

    m_picture10 = new SeekTrack(QStringLiteral("ShadePicture11"), window);
    m_picture10->setObjectName(QStringLiteral("Picture10"));
    m_picture10->setToolTip(QStringLiteral("Seekbar Control"));
    m_picture10->setTwipsGeometry(3500, 50, 765, 135);
    QPalette track = m_picture10->palette();
    track.setColor(QPalette::Window, QColor(0x40, 0x40, 0x40));
    m_picture10->setPalette(track);
    m_picture10->setLineStyle(QColor(255, 0, 0), 1, Qt::DotLine);
    // The dotted line ends at 720 twips; with the 45 twip thumb added, that reaches the track's
    // 765 twip width.
    m_picture10->setLine1Y(60);
    m_picture10->setLine1X2(720);
    m_picture10->Picture11()->setObjectName(QStringLiteral("Picture11"));
    m_picture10->Picture11()->setToolTip(QStringLiteral("Seek Bar Control"));
    m_picture10->setThumbSize(45, 105);
    m_picture10->setThumbTop(10);

    // The timer is neither started nor connected here.
    m_timer1 = new QTimer(window);
    m_timer1->setObjectName(QStringLiteral("Timer1"));
    m_timer1->setInterval(100);
}

void frmShade::forgetControls() {
    m_shadeFace = m_statusPlay = m_statusStop = nullptr;
    m_label1 = m_label3 = m_label4 = nullptr;
    m_picture10 = nullptr;
    m_timer1 = nullptr;
}

// The strip appears above the player, where the player stood when the strip was made.
void frmShade::Form_Load() {
    frmPlayer *player = jorvane().player();
    const QPoint at = player->window()->pos();
    window()->move(at.x() + twipsToPixels(500), at.y() - twipsToPixels(285));
    // The strip is made topmost again at each load. The player then shows its state through the
    // play and stop lights.
    MakeTopmost(window());
    player->ShowPlayState(m_statusPlay, m_statusStop);
}

SkinPicture *frmShade::StatusPlay() {
    window();
    return m_statusPlay;
}
SkinPicture *frmShade::StatusStop() {
    window();
    return m_statusStop;
}
SkinLabel *frmShade::Label3() {
    window();
    return m_label3;
}
SkinLabel *frmShade::Label4() {
    window();
    return m_label4;
}
SeekTrack *frmShade::Picture10() {
    window();
    return m_picture10;
}
QTimer *frmShade::Timer1() {
    window();
    return m_timer1;
}
