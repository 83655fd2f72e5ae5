// The transport as the window shows it: the buttons forward to the playback session, and
// the lights, pictures, title and timers follow what the session reports.
#include "app/Jorvane.h"
#include "app/PlaybackSession.h"
#include "platform/MessageBox.h"
#include "platform/PlayLights.h"
#include "platform/SkinLabel.h"
#include "platform/SkinPicture.h"
#include "player/PlayerWindow.h"
#include "settings/PreferencesWindow.h"

#include <QDir>
#include <QTimer>

namespace {
// Switching on a timer that runs keeps its count going.
void switchOn(QTimer *timer) {
    if (!timer->isActive())
        timer->start();
}

const QColor StoppedTitleColor(255, 0, 0);
} // namespace

void PlayerWindow::connectSession() {
    connect(m_session, &PlaybackSession::playRequested, this, &PlayerWindow::playRequested);
    connect(m_session, &PlaybackSession::openingChanged, this, &PlayerWindow::showOpening);
    connect(m_session, &PlaybackSession::opened, this, &PlayerWindow::fileOpened);
    connect(m_session, &PlaybackSession::openFailed, this, &PlayerWindow::unplayableFile);
    connect(m_session, &PlaybackSession::ended, this, &PlayerWindow::fileEnded);
    connect(m_session, &PlaybackSession::positionChanged, this, &PlayerWindow::showPosition);
    connect(m_session, &PlaybackSession::volumeChanged, this,
            [this](int, int right) { showVolumeBar(right); });
    connect(m_session, &PlaybackSession::volumeAtEnd, this, &PlayerWindow::showWholeVolumeBar);
}

std::optional<QString> PlayerWindow::askForFile() {
    m_fileDialog.setFilter(QStringLiteral("MP3 Files|*.mp3|ALL Files|*.*"));
    if (!m_fileDialog.ShowOpen(window()))
        return std::nullopt;
    return m_fileDialog.fileName();
}

void PlayerWindow::showPlayState() {
    window();
    showPlayLights(m_lightPlaying, m_lightStopped, m_session->state());
}

void PlayerWindow::chooseFile() {
    m_session->chooseFile();
}

void PlayerWindow::play() {
    m_session->play();
}

void PlayerWindow::playRequested() {
    window();
    switchOn(m_marqueeTimer);
    emit stripRefreshWanted(true);
}

void PlayerWindow::fileOpened() {
    window();
    composeTitle();
    showStreamKind();
    showPlayState();
    emit stripLightsDue();
    showStreamRates();
    resetThumb();
    startMarquee();
    handPathToProperties();
    sizeSeekBars();
    PreferencesWindow *preferences = jorvane().preferences();
    if (preferences->titleGlowOn())
        switchOn(m_glowTimer);
    switchOn(m_marqueeTimer);
    emit stripRefreshWanted(false);
    if (preferences->levelMeterOn())
        switchOn(m_levelMeterTimer);
}

// While the session opens a file the title line says so at once and the lights show
// stopped, as the engine is while it opens; when the open ends the line moves on to the
// file's title (its tag's, once the file is open) from the marquee's next step, and the
// result or the operation that called the open off shows the lights.
void PlayerWindow::showOpening(bool opening) {
    window();
    if (opening) {
        composeOpeningTitle();
        startMarquee();
        m_titleMarquee->setText(m_marqueeText);
        showPlayLights(m_lightPlaying, m_lightStopped, PlayState::Stopped);
        emit stripLightsStopped();
    } else {
        composeTitle();
        startMarquee();
    }
    switchOn(m_marqueeTimer);
}

void PlayerWindow::pause() {
    window();
    m_session->pause();
    m_pause->setShown(true);
    m_pausePressed->setShown(false);
    emit stripRefreshWanted(false);
    if (m_session->state() == PlayState::Paused) {
        m_pausePressed->setShown(true);
        m_pause->setShown(false);
    }
    showPlayState();
}

// Resuming restores the Pause picture and the lights as well.
void PlayerWindow::resumeFromPause() {
    window();
    if (m_session->state() != PlayState::Paused) {
        m_pause->setShown(true);
        return;
    }
    m_session->pause();
    m_pause->setShown(true);
    m_pausePressed->setShown(false);
    showPlayState();
}

void PlayerWindow::stop() {
    window();
    m_session->stop();
    showPlayState();
    emit stripRefreshWanted(false);
    if (jorvane().preferences()->titleGlowOn())
        switchOn(m_glowTimer);
    QPalette palette = m_titleMarquee->palette();
    palette.setColor(QPalette::WindowText, StoppedTitleColor);
    m_titleMarquee->setPalette(palette);
    m_levelMeterTimer->stop();
}

void PlayerWindow::fileEnded(bool repeating) {
    window();
    m_lightPlaying->setShown(false);
    m_lightStopped->setShown(true);
    emit stripLightsStopped();
    if (repeating)
        emit stripRefreshWanted(true);
    m_levelMeterTimer->stop();
    clearLevelMeter();
}

// A file the engine cannot open: nothing plays, the lights show it, the stream facts of
// the previous file are cleared, and a message names the file and the engine's reason.
void PlayerWindow::unplayableFile(const QString &path, const QString &reason) {
    window();
    emit stripRefreshWanted(false);
    m_levelMeterTimer->stop();
    composeTitle();
    startMarquee();
    showPlayState();
    emit stripLightsDue();
    m_stereo->setShown(false);
    m_mono->setShown(false);
    for (SkinLabel *rate : {m_sampleRate, m_bitRate})
        rate->clear();
    setClockText(m_clockSeconds, QStringLiteral("0"));
    setClockText(m_clockMinutes, QStringLiteral("0"));
    resetThumb();
    handPathToProperties();
    sizeSeekBars();
    QString text = QStringLiteral("The file \u201C%1\u201D cannot be played.")
                       .arg(QDir::toNativeSeparators(path));
    if (!reason.isEmpty())
        text += QStringLiteral("\n\n") + reason;
    showMessageBox(shownFace(), text);
}
