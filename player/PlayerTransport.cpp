#include "app/Jorvane.h"
#include "player/PlayerWindow.h"
#include "engine/AbstractMp3Play.h"
#include "platform/MessageBox.h"
#include "platform/SkinLabel.h"
#include "platform/SkinPicture.h"
#include "settings/PreferencesWindow.h"
#include "strip/StripWindow.h"

#include <QCheckBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QTimer>
#include <cmath>

namespace {
const QString NoFileYet = QStringLiteral("Mp3Load");

// Switching on a timer that runs keeps its count going, as window timers do.
void switchOn(QTimer *timer) {
    if (!timer->isActive())
        timer->start();
}

bool checked(QCheckBox *box) {
    return box->checkState() == Qt::Checked;
}
} // namespace

void PlayerWindow::ShowPlayState(SkinPicture *statusPlay, SkinPicture *statusStop) {
    switch (Mp3Play1()->State()) {
    case 0:
    case 2:
        statusPlay->setShown(false);
        statusStop->setShown(true);
        break;
    case 1:
        statusPlay->setShown(true);
        statusStop->setShown(false);
        break;
    default:
        break;
    }
}

bool PlayerWindow::chooseAndStop() {
    m_commonDialog1.setFilter(QStringLiteral("MP3 Files|*.mp3|ALL Files|*.*"));
    if (!m_commonDialog1.ShowOpen(window()))
        return false;
    Mp3Load()->setText(m_commonDialog1.fileName());
    Mp3Play1()->Stop();
    m_startedByPlay.clear();
    return true;
}

void PlayerWindow::ChooseMp3File() {
    if (chooseAndStop())
        switchOn(Timer1());
}

// Without a file Play asks for one, as Load does; a file it opens and starts itself is
// not opened again by the step that Play arms.
void PlayerWindow::Play() {
    const QString path = Mp3Load()->text();
    if (path != NoFileYet && !path.isEmpty()) {
        AbstractMp3Play *engine = Mp3Play1();
        const bool opened = engine->OpenFile(path, QString()) == 0;
        const bool playing = engine->Play() == 0 && opened;
        m_startedByPlay = playing ? path : QString();
    } else if (!chooseAndStop()) {
        return;
    }
    switchOn(Timer1());
    switchOn(Timer2());
    switchOn(jorvane().shade()->Timer1());
}

// A file that Play started within the last second plays (or stays paused) from where it
// is; a file that cannot be opened leaves the player stopped and says why.
void PlayerWindow::OpenAndPlay() {
    AbstractMp3Play *engine = Mp3Play1();
    StripWindow *shade = jorvane().shade();
    const QString path = Mp3Load()->text();
    const bool started = std::exchange(m_startedByPlay, QString()) == path && engine->State() != 2;
    if (!started) {
        if (engine->OpenFile(path, QString()) != 0) {
            UnplayableFile(path);
            return;
        }
        engine->Play();
    }
    ComposeTitle();
    ShowStreamKind();
    ShowPlayState(m_statusPlay, m_statusStop);
    ShowPlayState(shade->StatusPlay(), shade->StatusStop());
    ShowStreamRates();
    ThumbStart();
    if (LevelValue == 0)
        engine->SetVolume(100, 100);
    StartMarquee();
    HandPathToTags();
    SizeSeekBars();
    PreferencesWindow *pref = jorvane().pref();
    if (checked(pref->titleGlowBox()))
        switchOn(m_timer5);
    switchOn(m_timer2);
    m_timer1->stop();
    shade->Timer1()->stop();
    if (checked(pref->levelMeterBox()))
        switchOn(m_timer6);
}

void PlayerWindow::Pause() {
    Mp3Play1()->Pause();
    m_pause->setShown(true);
    m_pauseSel->setShown(false);
    jorvane().shade()->Timer1()->stop();
    if (Mp3Play1()->State() == 0) {
        m_pauseSel->setShown(true);
        m_pause->setShown(false);
    }
    ShowPlayState(m_statusPlay, m_statusStop);
}

// Resuming restores the Pause picture and the lights as well.
void PlayerWindow::ResumeFromPausePicture() {
    if (Mp3Play1()->State() != 0) {
        m_pause->setShown(true);
        return;
    }
    Mp3Play1()->Pause();
    m_pause->setShown(true);
    m_pauseSel->setShown(false);
    ShowPlayState(m_statusPlay, m_statusStop);
}

void PlayerWindow::Stop() {
    AbstractMp3Play *engine = Mp3Play1();
    engine->Stop();
    m_startedByPlay.clear();
    ShowPlayState(m_statusPlay, m_statusStop);
    m_timer1->stop();
    jorvane().shade()->Timer1()->stop();
    if (checked(jorvane().pref()->titleGlowBox()))
        switchOn(m_timer5);
    QPalette palette = m_label5->palette();
    palette.setColor(QPalette::WindowText, QColor(255, 0, 0));
    m_label5->setPalette(palette);
    engine->Stop();
    m_timer6->stop();
}

// The target is not limited to the file; the engine decides what a frame outside it means.
void PlayerWindow::JumpBack() {
    Mp3Play1()->Seek(static_cast<int>(std::lrint(Label2()->text().toDouble() - 175)));
}

void PlayerWindow::JumpForward() {
    Mp3Play1()->Seek(static_cast<int>(std::lrint(Label2()->text().toDouble() + 110)));
}

void PlayerWindow::PlayEnded() {
    StripWindow *shade = jorvane().shade();
    for (auto [play, stop] : {std::pair(StatusPlay(), StatusStop()),
                              std::pair(shade->StatusPlay(), shade->StatusStop())}) {
        play->setShown(false);
        stop->setShown(true);
    }
    if (m_rep->isShown()) {
        Mp3Play1()->Stop();
    } else if (m_repsel->isShown()) {
        switchOn(m_timer1);
        switchOn(shade->Timer1());
    }
    m_timer6->stop();
    ClearLevelMeter();
}

// The step for a file the engine cannot open: nothing plays, the lights show it, the
// stream facts of the previous file are cleared, and a message names the file and the
// engine's reason.
void PlayerWindow::UnplayableFile(const QString &path) {
    StripWindow *shade = jorvane().shade();
    m_timer1->stop();
    shade->Timer1()->stop();
    m_timer6->stop();
    ComposeTitle();
    StartMarquee();
    ShowPlayState(m_statusPlay, m_statusStop);
    ShowPlayState(shade->StatusPlay(), shade->StatusStop());
    m_stereoON->setShown(false);
    m_monoON->setShown(false);
    for (SkinLabel *rate : {m_label12, m_label13})
        rate->clear();
    setClockText(m_label4, QStringLiteral("0"));
    setClockText(m_label3, QStringLiteral("0"));
    ThumbStart();
    HandPathToTags();
    SizeSeekBars();
    QString text = QStringLiteral("The file \u201C%1\u201D cannot be played.")
                       .arg(QDir::toNativeSeparators(path));
    const QString reason = Mp3Play1()->ErrorText();
    if (!reason.isEmpty())
        text += QStringLiteral("\n\n") + reason;
    showMessageBox(shownFace(), text);
}
