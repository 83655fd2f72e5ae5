#include "app/Jorvane.h"
#include "player/LevelMeterBox.h"
#include "player/PlayerWindow.h"
#include "platform/SeekTrack.h"
#include "platform/SkinLabel.h"
#include "platform/SkinPicture.h"
#include "platform/WindowServices.h"
#include "settings/PreferencesWindow.h"
#include "strip/StripWindow.h"

#include <QCursor>
#include <QMenu>
#include <QMouseEvent>
#include <QTimer>

void PlayerWindow::connectControls() {
    auto onPress = [this](auto *control, auto &&handler) {
        connect(control, &std::remove_pointer_t<decltype(control)>::mousePressed, this, handler);
    };
    auto onRelease = [this](auto *control, auto &&handler) {
        connect(control, &std::remove_pointer_t<decltype(control)>::mouseReleased, this, handler);
    };
    auto surface = [this](Qt::MouseButton button) {
        surfacePress(button);
    };

    for (SkinLabel *l : {m_lblShowShade, m_lblPromo, m_label1, m_label3, m_label4, m_label5,
                         m_label6, m_label12, m_label13})
        onPress(l, surface);
    for (SkinPicture *p : {m_image1, static_cast<SkinPicture *>(m_picPeakVol), m_stereoON, m_monoON,
                           m_khzIMG, m_kbpsIMG, m_volIM})
        onPress(p, surface);

    connect(m_lblShowShade, &SkinLabel::doubleClicked, this, &PlayerWindow::WindowShadeMode);
    connect(m_lblPromo, &SkinLabel::doubleClicked, this, &PlayerWindow::openPromoPage);
    connect(m_label5, &SkinLabel::doubleClicked, this, &PlayerWindow::showTags);

    // Buttons whose action follows the restored picture on the release.
    const std::pair<SkinPicture *, SkinPicture *> plain[] = {
        {m_play1, m_playSel}, {m_stop1, m_stopSel},  {m_load, m_loadSel},
        {m_min, m_minSel},    {m_shade, m_shadeSel}, {m_close1, m_closeSel}};
    for (const auto &[normal, pressed] : plain) {
        onPress(normal, [this, normal, pressed] { pressedLook(normal, pressed); });
        onRelease(normal, [this, normal, pressed] { restoreLook(normal, pressed); });
    }
    onRelease(m_play1, [this] { Play(); });
    onRelease(m_stop1, [this] { Stop(); });
    onRelease(m_load, [this] { ChooseMp3File(); });
    onRelease(m_min, [this] { MinimizeToTray(); });
    onRelease(m_shade, [this] { WindowShadeMode(); });
    onRelease(m_close1, [this] { ExitProgram(); });

    onPress(m_pause, [this] { pressedLook(m_pause, m_pauseSel); });
    onRelease(m_pause, [this] { Pause(); });
    onRelease(m_pauseSel, [this] { ResumeFromPausePicture(); });

    onPress(m_back, [this] {
        pressedLook(m_back, m_rwdSel);
        JumpBack();
    });
    onRelease(m_back, [this] { restoreLook(m_back, m_rwdSel); });
    onPress(m_ffw, [this] {
        pressedLook(m_ffw, m_ffwSel);
        JumpForward();
    });
    onRelease(m_ffw, [this] { restoreLook(m_ffw, m_ffwSel); });

    auto repeatOn = [this] {
        pressedLook(m_rep, m_repsel);
    };
    auto repeatOff = [this] {
        pressedLook(m_repsel, m_rep);
    };
    onPress(m_rep, repeatOn);
    onRelease(m_rep, repeatOn);
    onPress(m_repsel, repeatOff);
    onRelease(m_repsel, repeatOff);

    connect(m_tags, &SkinPicture::clicked, this, &PlayerWindow::showTags);
    connect(m_image3, &SkinPicture::clicked, this, [] { jorvane().pref()->Show(); });
    connect(m_toolsMnu, &SkinPicture::clicked, this, [this] { popup(m_mnuTools2); });
    connect(m_enc, &SkinPicture::clicked, this, &PlayerWindow::showEncoder);
    connect(m_dec, &SkinPicture::clicked, this, &PlayerWindow::showDecoder);

    for (SkinPicture *tool : m_tool) {
        connect(tool, &SkinPicture::mouseMoved, m_timer4, qOverload<>(&QTimer::start));
        connect(tool, &SkinPicture::mouseReleased, this, &PlayerWindow::toolsRelease);
        connect(tool, &SkinPicture::clicked, this, &PlayerWindow::toolsRelease);
    }
    for (SkinLabel *ring : m_lblOFF)
        connect(ring, &SkinLabel::mouseMoved, this, &PlayerWindow::stopToolsAnimation);
    connect(m_image1, &SkinPicture::mouseMoved, this, &PlayerWindow::stopToolsAnimation);
    connect(m_timer4, &QTimer::timeout, this, &PlayerWindow::Timer4_Timer);

    connect(m_picture10, &SeekTrack::thumbPressed, this, &PlayerWindow::Picture11_MouseDown);
    connect(m_picture10, &SeekTrack::thumbMoved, this, &PlayerWindow::Picture11_MouseMove);
    connect(m_picture10, &SeekTrack::thumbReleased, this, &PlayerWindow::Picture11_MouseUp);

    connect(m_timer1, &QTimer::timeout, this, &PlayerWindow::OpenAndPlay);
    connectTitle();
    connectVolume();
    connectLevelMeter();
}

void PlayerWindow::popup(QMenu *menu) {
    const QPoint at = QCursor::pos();
    if (m_menuPopper)
        m_menuPopper(menu, at);
    else
        menu->exec(at);
}

void PlayerWindow::surfacePress(Qt::MouseButton button) {
    if (button == Qt::RightButton)
        popup(mnuFile());
    else
        DragWindow(window());
}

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

void PlayerWindow::Timer4_Timer() {
    const auto first = std::find_if(m_tool.begin(), m_tool.end(),
                                    [](const SkinPicture *tool) { return tool->isShown(); });
    if (first == m_tool.end())
        return;
    const auto next = static_cast<size_t>(first - m_tool.begin() + 1) % m_tool.size();
    for (size_t i = 0; i < m_tool.size(); ++i)
        m_tool[i]->setShown(i == next);
}

void PlayerWindow::stopToolsAnimation() {
    m_timer4->stop();
    m_tool[0]->setShown(true);
}

void PlayerWindow::toolsRelease() {
    m_timer4->stop();
    popup(m_mnuTools2);
}

void PlayerWindow::MinimizeToTray() {
    if (m_taskbarEntry) {
        window()->showMinimized();
        return;
    }
    window()->setWindowState(Qt::WindowMinimized);
    window()->hide();
}

void PlayerWindow::WindowShadeMode() {
    jorvane().shade()->Show();
    Hide();
}

void PlayerWindow::NormalMode() {
    QWidget *w = window();
    w->show();
    w->setWindowState(Qt::WindowNoState);
    jorvane().shade()->Hide();
}

// Without a notification area this is the minimise button: the strip would be the only
// way back, and it is not a window a person would look for in the taskbar.
void PlayerWindow::MenuMinimize() {
    if (m_taskbarEntry) {
        MinimizeToTray();
        return;
    }
    window()->setWindowState(Qt::WindowMinimized);
    Hide();
    jorvane().shade()->Show();
}

bool PlayerWindow::eventFilter(QObject *watched, QEvent *event) {
    if (event->type() == NotifyIconEvent::eventType() && watched == window()) {
        const auto *message = static_cast<NotifyIconEvent *>(event);
        if (message->callbackMessage() == WM_MOUSEMOVE)
            TrayMessage(message->mouseMessage());
        return true;
    }
    return Form::eventFilter(watched, event);
}

void PlayerWindow::TrayMessage(int mouseMessage) {
    if (mouseMessage == WM_LBUTTONUP) {
        popup(mnuFile());
    } else if (mouseMessage == WM_LBUTTONDBLCLK) {
        QWidget *w = window();
        w->setWindowState(Qt::WindowNoState);
        w->show();
        TrayIcon.hIcon = w->windowIcon();
        Shell_NotifyIcon(NIM_MODIFY, TrayIcon);
    }
}
