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
#include <QMessageBox>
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
    connect(m_session, &PlaybackSession::stateChanged, this, &PlayerWindow::followPlayState);
    connect(m_session, &PlaybackSession::playRequested, this, &PlayerWindow::playRequested);
    connect(m_session, &PlaybackSession::openingChanged, this, &PlayerWindow::showOpening);
    connect(m_session, &PlaybackSession::opened, this, &PlayerWindow::fileOpened);
    connect(m_session, &PlaybackSession::trackChanged, this, &PlayerWindow::fileOpened);
    connect(m_session, &PlaybackSession::openFailed, this, &PlayerWindow::unplayableFile);
    connect(m_session, &PlaybackSession::ended, this, &PlayerWindow::fileEnded);
    connect(m_session, &PlaybackSession::positionChanged, this, &PlayerWindow::showPosition);
    connect(m_session, &PlaybackSession::positionChanged, this, &PlayerWindow::followSoundServer);
    connect(m_session, &PlaybackSession::volumeChanged, this,
            [this](int, int right) { showVolumeBar(right); });
    connect(m_session, &PlaybackSession::volumeAtEnd, this, &PlayerWindow::showWholeVolumeBar);
    // The media controls set repeat too; the button shows it whoever did.
    connect(m_session, &PlaybackSession::repeatChanged, this, [this](bool on) {
        if (!m_repeatOn)
            return;
        m_repeatOn->setShown(on);
        m_repeatOff->setShown(!on);
    });
}

QStringList PlayerWindow::askForFiles() {
    m_fileDialog.setFilter(QStringLiteral("MP3 Files|*.mp3|ALL Files|*.*"));
    if (!m_fileDialog.ShowOpenMany(window()))
        return {};
    return m_fileDialog.fileNames();
}

// The lights and the Pause picture say what the session's state is, whichever button,
// window or media control changed it.
void PlayerWindow::showPlayState() {
    window();
    const PlayState state = m_session->state();
    showPlayLights(m_lightPlaying, m_lightStopped, state);
    const bool paused = state == PlayState::Paused;
    m_pausePressed->setShown(paused);
    m_pause->setShown(!paused);
}

// A window not made yet reads the state when start-up makes it.
void PlayerWindow::followPlayState() {
    if (isLoaded())
        showPlayState();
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
    } else {
        composeTitle();
        startMarquee();
    }
    switchOn(m_marqueeTimer);
}

// The Pause picture and the lights follow the state the session reports.
void PlayerWindow::pause() {
    window();
    m_session->pause();
    emit stripRefreshWanted(false);
    showPlayState();
}

// The pressed Pause picture released: it resumes a paused file; otherwise the pictures
// only show the state again.
void PlayerWindow::resumeFromPause() {
    window();
    if (m_session->state() == PlayState::Paused)
        m_session->pause();
    showPlayState();
}

void PlayerWindow::stop() {
    window();
    m_session->stop();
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

// The engine plays on silently while no sound server answers, and its frames keep coming;
// the notice is shown once for each spell without a server and leaves when sound returns.
// It never waits for the user.
void PlayerWindow::followSoundServer() {
    const bool missing = !m_session->engine()->SoundServerAnswers();
    if (missing == m_soundServerMissing)
        return;
    m_soundServerMissing = missing;
    if (!missing) {
        if (m_silenceNotice)
            m_silenceNotice->close();
        return;
    }
    auto *notice = new QMessageBox(
        QMessageBox::Information, applicationTitle(),
        QStringLiteral("No sound server answers, so nothing can be heard. The file plays on "
                       "silently and is heard as soon as the sound server is back."),
        QMessageBox::Ok, shownFace());
    notice->setWindowModality(Qt::NonModal);
    notice->setAttribute(Qt::WA_DeleteOnClose);
    notice->show();
    m_silenceNotice = notice;
}
