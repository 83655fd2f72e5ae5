// The volume buttons and the segment bar. The level lives in the playback session; the
// bar shows the level the engine read back after each step.
#include "app/PlaybackSession.h"
#include "platform/SkinPicture.h"
#include "player/PlayerWindow.h"

#include <QTimer>

namespace {
void switchOn(QTimer *timer) {
    if (!timer->isActive())
        timer->start();
}
} // namespace

// Any mouse button holds a volume button; the release reaches the pressed button wherever
// the pointer went. The press makes one step at once, however short the click, and the
// step repeats while the button is held.
void PlayerWindow::connectVolume() {
    connect(m_volumeUp, &SkinPicture::mousePressed, this, [this] {
        pressedLook(m_volumeUp, m_volumeUpPressed);
        volumeUpStep();
        switchOn(m_volumeUpRepeat);
    });
    connect(m_volumeUp, &SkinPicture::mouseReleased, this, [this] {
        restoreLook(m_volumeUp, m_volumeUpPressed);
        m_volumeUpRepeat->stop();
    });
    connect(m_volumeDown, &SkinPicture::mousePressed, this, [this] {
        pressedLook(m_volumeDown, m_volumeDownPressed);
        volumeDownStep();
        switchOn(m_volumeDownRepeat);
    });
    connect(m_volumeDown, &SkinPicture::mouseReleased, this, [this] {
        restoreLook(m_volumeDown, m_volumeDownPressed);
        m_volumeDownRepeat->stop();
    });
    connect(m_volumeUpRepeat, &QTimer::timeout, this, &PlayerWindow::volumeUpStep);
    connect(m_volumeDownRepeat, &QTimer::timeout, this, &PlayerWindow::volumeDownStep);
}

void PlayerWindow::volumeUpStep() {
    m_session->stepVolume(PlaybackSession::VolumeStep);
}

void PlayerWindow::volumeDownStep() {
    m_session->stepVolume(-PlaybackSession::VolumeStep);
}

// A level that is no multiple of the step from 0 to full leaves the bar as it is.
void PlayerWindow::showVolumeBar(int level) {
    if (level < 0 || level > PlaybackSession::FullVolume ||
        level % PlaybackSession::VolumeStep != 0)
        return;
    window();
    const int lit = level / PlaybackSession::VolumeStep;
    for (int i = 0; i < int(m_volumeSegments.size()); ++i)
        m_volumeSegments[i]->setShown(i < lit);
}

void PlayerWindow::showWholeVolumeBar(bool lit) {
    window();
    for (SkinPicture *segment : m_volumeSegments)
        segment->setShown(lit);
}
