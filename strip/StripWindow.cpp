#include "strip/StripWindow.h"

#include "app/Jorvane.h"
#include "app/PlaybackSession.h"
#include "platform/FileDrop.h"
#include "platform/PlayLights.h"
#include "platform/SeekTrack.h"
#include "platform/SkinLabel.h"
#include "platform/SkinPicture.h"
#include "platform/Twips.h"
#include "platform/WindowServices.h"
#include "playlist/PlaylistBuilder.h"

#include <QCursor>
#include <QMenu>
#include <QTimer>
#include <algorithm>
#include <cmath>

namespace {
// The clock of the strip: 8.25 point bold on a 96 dpi screen, light blue whatever the
// clock colour preference says.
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

void pressedLook(SkinPicture *normal, SkinPicture *pressed) {
    normal->setShown(false);
    pressed->setShown(true);
}

void restoreLook(SkinPicture *normal, SkinPicture *pressed) {
    pressed->setShown(false);
    normal->setShown(true);
}

// The thumb's left edge at the first frame, twips.
constexpr int ThumbStartTwips = 10;
// The track the player sizes for a file: one twip for this many frames, and room past the
// last frame's place for the thumb.
constexpr int TrackFramesPerTwip = 25;
constexpr int TrackEndTwips = 45;
// Room past the last frame's place while the refresher sizes the track.
constexpr int RefreshEndTwips = 100;
} // namespace

StripWindow::StripWindow(PlaybackSession *session, QObject *parent)
    : Form(parent), m_session(session) {
    connect(session, &PlaybackSession::positionChanged, this, &StripWindow::showPosition);
    // A strip not made yet reads the state when it is made.
    connect(session, &PlaybackSession::stateChanged, this, [this] {
        if (isLoaded())
            showPlayState();
    });
}

SkinPicture *StripWindow::picture(const QString &name, const QString &skin, int left, int top,
                                  int width, int height, const QString &tip) {
    auto *picture = new SkinPicture(skin, window());
    picture->setObjectName(name);
    picture->setGeometry(twipsRect(left, top, width, height));
    picture->setToolTip(tip);
    return picture;
}

// Controls are made bottom first: the face lies under everything, the seek track over
// everything, and each pressed picture under its normal one. Places and sizes are twips.
void StripWindow::createControls(FormWindow *window) {
    window->setWindowFlags(Qt::FramelessWindowHint | Qt::Tool);
    window->setWindowTitle(Jorvane::title());
    window->setWindowIcon(QIcon(QStringLiteral(":/skin/icon.svg")));
    window->setFixedSize(twipsToPixels(4860), twipsToPixels(255));
    QPalette palette = window->palette();
    palette.setColor(QPalette::Window, QColor(0xC0, 0xC0, 0xC0));
    window->setPalette(palette);
    AcceptFileDrops(window, PlaylistBuilder::suffixes(), [this](const QStringList &paths) {
        if (m_links.takeDroppedFiles)
            m_links.takeDroppedFiles(paths);
    });

    m_background = picture(QStringLiteral("background"), QStringLiteral("strip-background"), -40, 0,
                           4935, 285, QStringLiteral("Doube-Click for Normal Mode"));
    const QString lightTip = QStringLiteral("Mp3 Status Indicator");
    m_lightStopped = picture(QStringLiteral("light-stopped"), QStringLiteral("light-stopped"), 1080,
                             110, 195, 90, lightTip);
    m_lightPlaying = picture(QStringLiteral("light-playing"), QStringLiteral("light-playing"), 1080,
                             110, 195, 90, lightTip);
    m_lightPlaying->setShown(false);

    m_clockMinutes = clockLabel(QStringLiteral("clockMinutes"), QStringLiteral("00"), window);
    m_clockMinutes->setGeometry(twipsRect(1360, 45, 225, 195));
    m_clockColon = clockLabel(QStringLiteral("clockColon"), QStringLiteral(":"), window);
    m_clockColon->move(twipsToPixels(1600), twipsToPixels(30));
    m_clockColon->adjustSize();
    m_clockSeconds = clockLabel(QStringLiteral("clockSeconds"), QStringLiteral("00"), window);
    m_clockSeconds->setGeometry(twipsRect(1680, 45, 225, 195));

    m_jumpBackButton = picture(QStringLiteral("jump-back"), QStringLiteral("strip-jump-back"), 2040,
                               30, 180, 165, QStringLiteral("Back Track"));
    m_jumpForwardButton =
        picture(QStringLiteral("jump-forward"), QStringLiteral("strip-jump-forward"), 2280, 30, 180,
                165, QStringLiteral("Forward Track"));
    m_stopButton = picture(QStringLiteral("stop"), QStringLiteral("strip-stop"), 2520, 30, 180, 165,
                           QStringLiteral("Stop!"));
    m_playButton = picture(QStringLiteral("play"), QStringLiteral("strip-play"), 2760, 15, 195, 180,
                           QStringLiteral("Play"));
    m_pauseButton = picture(QStringLiteral("pause"), QStringLiteral("strip-pause"), 3000, 45, 180,
                            165, QStringLiteral("Pause"));
    m_loadButton = picture(QStringLiteral("load"), QStringLiteral("strip-load"), 3240, 0, 255, 195,
                           QStringLiteral("Load File"));

    const QString normalTip = QStringLiteral("Go to Window Shade Mode");
    m_normalModePressed =
        picture(QStringLiteral("normal-mode-pressed"), QStringLiteral("strip-normal-mode-pressed"),
                4440, 30, 195, 180, normalTip);
    m_normalMode = picture(QStringLiteral("normal-mode"), QStringLiteral("strip-normal-mode"), 4440,
                           30, 195, 180, normalTip);
    const QString closeTip = QStringLiteral("Exit Jorvane");
    m_closePressed = picture(QStringLiteral("close-pressed"), QStringLiteral("strip-close-pressed"),
                             4650, 30, 195, 180, closeTip);
    m_close = picture(QStringLiteral("close"), QStringLiteral("strip-close"), 4650, 30, 195, 180,
                      closeTip);
    m_normalModePressed->setShown(false);
    m_closePressed->setShown(false);

    m_seekBar = new SeekTrack(QStringLiteral("strip-seek-thumb"), window);
    m_seekBar->setObjectName(QStringLiteral("seekBar"));
    m_seekBar->setToolTip(QStringLiteral("Seekbar Control"));
    m_seekBar->setTwipsGeometry(3500, 50, SeekTrackWidthTwips, 135);
    QPalette track = m_seekBar->palette();
    track.setColor(QPalette::Window, QColor(0x40, 0x40, 0x40));
    m_seekBar->setPalette(track);
    m_seekBar->setLineStyle(QColor(255, 0, 0), 1, Qt::DotLine);
    m_seekBar->setLineY(60);
    m_seekBar->setLineEnd(720);
    m_seekBar->thumb()->setObjectName(QStringLiteral("seekThumb"));
    m_seekBar->thumb()->setToolTip(QStringLiteral("Seek Bar Control"));
    m_seekBar->setThumbSize(SeekThumbWidthTwips, 105);
    m_seekBar->setThumbTop(10);

    m_refreshTimer = new QTimer(window);
    m_refreshTimer->setObjectName(QStringLiteral("refreshTimer"));
    m_refreshTimer->setInterval(100);

    connectControls();
}

void StripWindow::connectControls() {
    for (SkinPicture *surface : {m_background, m_lightPlaying, m_lightStopped})
        connect(surface, &SkinPicture::mousePressed, this,
                [this](Qt::MouseButton button) { surfacePress(button); });
    for (SkinLabel *surface : {m_clockColon, m_clockMinutes, m_clockSeconds})
        connect(surface, &SkinLabel::mousePressed, this,
                [this](Qt::MouseButton button) { surfacePress(button); });
    connect(m_background, &SkinPicture::doubleClicked, this, &StripWindow::backToPlayer);

    connect(m_stopButton, &SkinPicture::clicked, this, &StripWindow::stop);
    connect(m_pauseButton, &SkinPicture::clicked, this, &StripWindow::pause);
    connect(m_playButton, &SkinPicture::clicked, this, [this] {
        if (m_links.play)
            m_links.play();
    });
    connect(m_loadButton, &SkinPicture::clicked, this, [this] {
        if (m_links.chooseFile)
            m_links.chooseFile();
    });
    connect(m_jumpBackButton, &SkinPicture::mousePressed, this, &StripWindow::jumpBack);
    connect(m_jumpForwardButton, &SkinPicture::mousePressed, this, &StripWindow::jumpForward);

    connect(m_normalMode, &SkinPicture::mousePressed, this,
            [this] { pressedLook(m_normalMode, m_normalModePressed); });
    connect(m_normalMode, &SkinPicture::mouseReleased, this, [this] {
        restoreLook(m_normalMode, m_normalModePressed);
        backToPlayer();
    });
    connect(m_close, &SkinPicture::mousePressed, this,
            [this] { pressedLook(m_close, m_closePressed); });
    connect(m_close, &SkinPicture::mouseReleased, this, [this] {
        restoreLook(m_close, m_closePressed);
        if (m_links.exitProgram)
            m_links.exitProgram();
    });

    connect(m_seekBar, &SeekTrack::thumbPressed, this, &StripWindow::thumbPressed);
    connect(m_seekBar, &SeekTrack::thumbMoved, this, &StripWindow::thumbMoved);
    connect(m_seekBar, &SeekTrack::thumbReleased, this, &StripWindow::thumbReleased);

    connect(m_refreshTimer, &QTimer::timeout, this, &StripWindow::refresh);
}

void StripWindow::forgetControls() {
    m_background = m_lightPlaying = m_lightStopped = nullptr;
    m_clockColon = m_clockMinutes = m_clockSeconds = nullptr;
    m_jumpBackButton = m_jumpForwardButton = m_stopButton = nullptr;
    m_playButton = m_pauseButton = m_loadButton = nullptr;
    m_normalMode = m_normalModePressed = m_close = m_closePressed = nullptr;
    m_seekBar = nullptr;
    m_refreshTimer = nullptr;
}

// The strip appears above the player, where the player stood when the strip was made.
void StripWindow::onLoad() {
    const QPoint at = m_links.playerPosition ? m_links.playerPosition() : QPoint();
    window()->move(at.x() + twipsToPixels(500), at.y() - twipsToPixels(285));
    MakeTopmost(window());
    showPlayState();
}

void StripWindow::showPlayState() {
    window();
    showPlayLights(m_lightPlaying, m_lightStopped, m_session->state());
}

void StripWindow::setRefreshing(bool on) {
    window();
    if (!on)
        m_refreshTimer->stop();
    else if (!m_refreshTimer->isActive())
        m_refreshTimer->start();
}

bool StripWindow::isRefreshing() {
    window();
    return m_refreshTimer->isActive();
}

// The strip's track is scaled to the file: one twip for TrackFramesPerTwip frames, with
// room for the thumb at the end. A file too long for the track at the usual scale is shown
// at the scale that puts its last frame at the track's end, and the track shrinks with it.
void StripWindow::sizeTrack(int totalFrames) {
    window();
    constexpr double travel = SeekTrackWidthTwips - ThumbStartTwips - SeekThumbWidthTwips;
    m_seekFramesPerTwip = std::max<double>(SeekFramesPerTwip, totalFrames / travel);
    const auto shownFrames =
        static_cast<int>(totalFrames * (SeekFramesPerTwip / m_seekFramesPerTwip));
    const double width = shownFrames / TrackFramesPerTwip + TrackEndTwips;
    m_seekBar->setWidthTwips(width);
    m_seekBar->setLineEnd(width);
}

// The strip's clock follows the player's; it takes the minutes as they stand when the
// seconds change.
void StripWindow::showClock(const QString &minutes, const QString &seconds) {
    window();
    m_clockSeconds->setText(seconds);
    m_clockMinutes->setText(minutes);
}

void StripWindow::showPosition(int frame) {
    window();
    if (!m_thumbDrag.dragging())
        m_seekBar->setThumbLeft(std::trunc(frame / m_seekFramesPerTwip) + ThumbStartTwips);
}

void StripWindow::surfacePress(Qt::MouseButton button) {
    if (button != Qt::RightButton) {
        DragWindow(window());
        return;
    }
    QMenu *menu = m_links.optionsMenu ? m_links.optionsMenu() : nullptr;
    if (!menu)
        return;
    const QPoint at = QCursor::pos();
    if (m_menuPopper)
        m_menuPopper(menu, at);
    else
        menu->exec(at);
}

// Unlike the player's stop, the pending open-and-play step, the refresher, the level meter
// and the title are left as they are; the lights of both windows follow the state.
void StripWindow::stop() {
    m_session->stopSound();
}

// Unlike the player's pause, the refresher is left alone.
void StripWindow::pause() {
    m_session->pause();
}

// The strip's jumps are the player's: from the last frame heard, on the press.
void StripWindow::jumpBack() {
    m_session->jumpBack();
}

void StripWindow::jumpForward() {
    m_session->jumpForward();
}

void StripWindow::backToPlayer() {
    Hide();
    if (m_links.showPlayer)
        m_links.showPlayer();
}

void StripWindow::refresh() {
    window();
    const double length = m_session->engine()->TotalFrames() / SeekFramesPerTwip + RefreshEndTwips;
    m_seekBar->setWidthTwips(length);
    m_seekBar->setLineEnd(length);
    showPlayState();
}

void StripWindow::thumbPressed(double x) {
    window();
    m_thumbDrag.press(x, m_seekBar);
}

void StripWindow::thumbMoved(double x) {
    window();
    const double lastPlace = m_session->engine()->TotalFrames() / m_seekFramesPerTwip;
    m_thumbDrag.move(x, m_seekBar, static_cast<int>(lastPlace));
}

void StripWindow::thumbReleased() {
    window();
    m_session->seek(
        static_cast<int>(std::lrint(m_thumbDrag.release(m_seekBar) * m_seekFramesPerTwip)));
}
