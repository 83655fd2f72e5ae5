// The window's behaviour: which handler each control calls, pressed looks, dragging, the
// menus, the tools ring's animation, the window modes and the notification area.
#include "app/Jorvane.h"
#include "app/PlaybackSession.h"
#include "platform/SeekTrack.h"
#include "platform/SkinLabel.h"
#include "platform/SkinPicture.h"
#include "platform/WindowServices.h"
#include "player/LevelMeterBox.h"
#include "player/PlayerWindow.h"
#include "settings/PreferencesWindow.h"
#include "strip/StripWindow.h"

#include <QCursor>
#include <QMenu>
#include <QMouseEvent>
#include <QTimer>

void PlayerWindow::connectControls() {
    // A generic lambda, so one helper connects the press signal of either a SkinLabel or a
    // SkinPicture.
    auto onPress = [this](auto *control, auto &&handler) {
        connect(control, &std::remove_pointer_t<decltype(control)>::mousePressed, this, handler);
    };
    auto onRelease = [this](auto *control, auto &&handler) {
        connect(control, &std::remove_pointer_t<decltype(control)>::mouseReleased, this, handler);
    };
    // The surface signals pass the button, which decides between a drag and the options menu.
    auto surface = [this](Qt::MouseButton button) {
        surfacePress(button);
    };

    // These labels and pictures act as the window's surface: a left press drags it and a right
    // press opens the options menu.
    for (SkinLabel *l : {m_stripModeArea, m_promoArea, m_clockColon, m_clockMinutes, m_clockSeconds,
                         m_titleMarquee, m_volumeBackdrop, m_sampleRate, m_bitRate})
        onPress(l, surface);
    for (SkinPicture *p : {m_background, static_cast<SkinPicture *>(m_levelMeter), m_stereo, m_mono,
                           m_khzSign, m_kbpsSign, m_volumePanel})
        onPress(p, surface);

    // Double-clicks still arrive, because DragWindow starts no move until the pointer travels.
    connect(m_stripModeArea, &SkinLabel::doubleClicked, this, &PlayerWindow::stripMode);
    connect(m_promoArea, &SkinLabel::doubleClicked, this, &PlayerWindow::openPromoPage);
    connect(m_titleMarquee, &SkinLabel::doubleClicked, this, &PlayerWindow::showProperties);

    // Buttons whose action follows the restored picture on the release.
    const std::pair<SkinPicture *, SkinPicture *> plain[] = {
        {m_play, m_playPressed},
        {m_stop, m_stopPressed},
        {m_load, m_loadPressed},
        {m_minimize, m_minimizePressed},
        {m_stripModeButton, m_stripModePressed},
        {m_close, m_closePressed}};
    // Qt calls slots in the order they were connected, so on release the normal picture returns
    // before the action that follows runs.
    for (const auto &[normal, pressed] : plain) {
        onPress(normal, [this, normal, pressed] { pressedLook(normal, pressed); });
        onRelease(normal, [this, normal, pressed] { restoreLook(normal, pressed); });
    }
    onRelease(m_play, [this] { play(); });
    onRelease(m_stop, [this] { stop(); });
    onRelease(m_load, [this] { chooseFile(); });
    onRelease(m_minimize, [this] { minimizeToTray(); });
    onRelease(m_stripModeButton, [this] { stripMode(); });
    onRelease(m_close, [this] { exitProgram(); });

    // The pressed picture stays shown while paused: releasing m_pause pauses, and a later release
    // on m_pausePressed resumes.
    onPress(m_pause, [this] { pressedLook(m_pause, m_pausePressed); });
    onRelease(m_pause, [this] { pause(); });
    onRelease(m_pausePressed, [this] { resumeFromPause(); });

    // Jumps act on the press, not on the release.
    onPress(m_jumpBack, [this] {
        pressedLook(m_jumpBack, m_jumpBackPressed);
        m_session->jumpBack();
    });
    onRelease(m_jumpBack, [this] { restoreLook(m_jumpBack, m_jumpBackPressed); });
    onPress(m_jumpForward, [this] {
        pressedLook(m_jumpForward, m_jumpForwardPressed);
        m_session->jumpForward();
    });
    onRelease(m_jumpForward, [this] { restoreLook(m_jumpForward, m_jumpForwardPressed); });

    // Repeat follows the picture the press and the release leave shown.
    auto repeatOn = [this] {
        pressedLook(m_repeatOff, m_repeatOn);
        m_session->setRepeat(true);
    };
    auto repeatOff = [this] {
        pressedLook(m_repeatOn, m_repeatOff);
        m_session->setRepeat(false);
    };
    onPress(m_repeatOff, repeatOn);
    onRelease(m_repeatOff, repeatOn);
    onPress(m_repeatOn, repeatOff);
    onRelease(m_repeatOn, repeatOff);

    connect(m_propertiesButton, &SkinPicture::clicked, this, &PlayerWindow::showProperties);
    connect(m_preferencesButton, &SkinPicture::clicked, this,
            [] { jorvane().preferences()->Show(); });
    connect(m_toolsButton, &SkinPicture::clicked, this, [this] { popup(m_toolsMenu); });
    connect(m_encoderButton, &SkinPicture::clicked, this, &PlayerWindow::showEncoder);
    connect(m_decoderButton, &SkinPicture::clicked, this, &PlayerWindow::showDecoder);

    // Moving over any frame of the ring starts the animation; a release or a click on it stops the
    // animation and opens the tools menu.
    for (SkinPicture *frame : m_toolsFrames) {
        connect(frame, &SkinPicture::mouseMoved, m_toolsAnimationTimer,
                qOverload<>(&QTimer::start));
        connect(frame, &SkinPicture::mouseReleased, this, &PlayerWindow::toolsRelease);
        connect(frame, &SkinPicture::clicked, this, &PlayerWindow::toolsRelease);
    }
    // Leaving the ring through its edges or the background stops the turning and shows the first
    // frame.
    for (SkinLabel *edge : m_toolsRingEdges)
        connect(edge, &SkinLabel::mouseMoved, this, &PlayerWindow::stopToolsAnimation);
    connect(m_background, &SkinPicture::mouseMoved, this, &PlayerWindow::stopToolsAnimation);
    connect(m_toolsAnimationTimer, &QTimer::timeout, this, &PlayerWindow::animateTools);

    connect(m_seekBar, &SeekTrack::thumbPressed, this, &PlayerWindow::thumbPressed);
    connect(m_seekBar, &SeekTrack::thumbMoved, this, &PlayerWindow::thumbMoved);
    connect(m_seekBar, &SeekTrack::thumbReleased, this, &PlayerWindow::thumbReleased);

    connectTitle();
    connectVolume();
    connectLevelMeter();
}

// When m_menuPopper is set it is used instead of exec, which blocks until the menu closes; either
// way the menu opens at the pointer.
void PlayerWindow::popup(QMenu *menu) {
    const QPoint at = QCursor::pos();
    if (m_menuPopper)
        m_menuPopper(menu, at);
    else
        menu->exec(at);
}

void PlayerWindow::surfacePress(Qt::MouseButton button) {
    if (button == Qt::RightButton)
        popup(optionsMenu());
    else
        DragWindow(window());
}

// Unlike surfacePress, any button starts a drag here.
void PlayerWindow::onSurfacePress(QMouseEvent *) {
    DragWindow(window());
}

void PlayerWindow::pressedLook(SkinPicture *normal, SkinPicture *pressed) {
    normal->setShown(false);
    pressed->setShown(true);
}

void PlayerWindow::restoreLook(SkinPicture *normal, SkinPicture *pressed) {
    pressed->setShown(false);
    normal->setShown(true);
}

// The ring turns one frame a tick while the pointer is over it.
void PlayerWindow::animateTools() {
    window();
    // The first frame found shown is the current one; with none shown the ring stays still.
    const auto first = std::find_if(m_toolsFrames.begin(), m_toolsFrames.end(),
                                    [](const SkinPicture *frame) { return frame->isShown(); });
    if (first == m_toolsFrames.end())
        return;
    // Wraps around: with four frames and the last one shown, next is (3 + 1) % 4 = 0.
    const auto next = static_cast<size_t>(first - m_toolsFrames.begin() + 1) % m_toolsFrames.size();
    for (size_t i = 0; i < m_toolsFrames.size(); ++i)
        m_toolsFrames[i]->setShown(i == next);
}

void PlayerWindow::stopToolsAnimation() {
    m_toolsAnimationTimer->stop();
    // The next animation tick then finds frame 0 shown and carries on from there.
    m_toolsFrames[0]->setShown(true);
}

void PlayerWindow::toolsRelease() {
    m_toolsAnimationTimer->stop();
    popup(m_toolsMenu);
}

// With a taskbar entry this is an ordinary minimise.
void PlayerWindow::minimizeToTray() {
    if (m_taskbarEntry) {
        window()->showMinimized();
        return;
    }
    // Otherwise the window is minimised and hidden; trayDoubleClicked clears that state and shows
    // it again.
    window()->setWindowState(Qt::WindowMinimized);
    window()->hide();
}

// The strip is shown before the player hides, so one of them stays visible.
void PlayerWindow::stripMode() {
    jorvane().strip()->Show();
    Hide();
}

// Shown first, then the minimised state is cleared; the strip goes away.
void PlayerWindow::normalMode() {
    QWidget *w = window();
    w->show();
    w->setWindowState(Qt::WindowNoState);
    jorvane().strip()->Hide();
}

// Without a notification area this is the minimise button: the strip would be the only
// way back, and it is not a window a person would look for in the taskbar.
void PlayerWindow::menuMinimize() {
    // With a taskbar entry this does what the minimise button does.
    if (m_taskbarEntry) {
        minimizeToTray();
        return;
    }
    // Without one, the player is minimised and hidden, and the strip stands in for it.
    window()->setWindowState(Qt::WindowMinimized);
    Hide();
    jorvane().strip()->Show();
}

// A single click on the tray icon opens the options menu at the pointer.
void PlayerWindow::trayClicked() {
    popup(optionsMenu());
}

void PlayerWindow::trayDoubleClicked() {
    QWidget *w = window();
    w->setWindowState(Qt::WindowNoState);
    w->show();
    // After the window comes back, the tray icon takes the window's current icon.
    m_trayIcon.setIcon(w->windowIcon());
}
