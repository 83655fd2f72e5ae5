#include "app/Jorvane.h"
#include "app/PlaybackSession.h"
#include "audio/MeterTrace.h"
#include "platform/SingleInstance.h"
#include "platform/SkinLabel.h"
#include "platform/SkinPicture.h"
#include "platform/WindowServices.h"
#include "player/LevelMeterBox.h"
#include "player/PlayerWindow.h"
#include "settings/PreferencesWindow.h"
#include "settings/SettingNames.h"
#include "settings/SettingsPaths.h"

#include <QApplication>
#include <QFileInfo>
#include <QTimer>

namespace {
// What a player that hands its file to the running one calls itself while it ends, so
// that nothing on the desktop takes it for the running player.
const QString EndingTitle = QStringLiteral("#$#");
const QString TrayTip = QStringLiteral("Jorvane for Windows!");

void setTextColor(QWidget *widget, const QColor &color) {
    QPalette palette = widget->palette();
    palette.setColor(QPalette::WindowText, color);
    widget->setPalette(palette);
}

// What the command line names, made absolute: the addresses are shown to the desktop and
// handed to a running player, and the folder they are relative to may change.
QStringList commandLinePaths() {
    QStringList paths;
    for (const QString &file : jorvane().commandLineFiles())
        paths << QFileInfo(file).absoluteFilePath();
    return paths;
}
} // namespace

QString PlayerWindow::programFolder() {
    QString folder = QCoreApplication::applicationDirPath();
    if (!folder.endsWith(QLatin1Char('/')))
        folder += QLatin1Char('/');
    return folder;
}

// The stored settings go into the preferences controls, which every later reader asks. A
// failure while reading them goes on with the colours, as success does; a failure after
// that runs the sequence again from the colours, and a second one ends it.
void PlayerWindow::onLoad() {
    jorvane().preferences()->loadStoredSettings();
    for (int run = 0; run < 2; ++run) {
        if (startupFromColours() != StepResult::Failed)
            return;
    }
}

void PlayerWindow::setClockColor(const QColor &color) {
    window();
    for (QWidget *field : {m_clockColon, m_clockMinutes, m_clockSeconds})
        setTextColor(field, color);
}

void PlayerWindow::setMeterColor(const QColor &color) {
    window();
    m_levelMeter->setForeColor(color);
}

void PlayerWindow::stopTitleGlow() {
    window();
    m_glowTimer->stop();
}

void PlayerWindow::stopLevelMeter() {
    window();
    m_levelMeterTimer->stop();
}

void PlayerWindow::setMeterStep(const QString &stepText) {
    m_meterStep = MeterTrace::step(stepText);
}

PlayerWindow::StepResult PlayerWindow::startupFromColours() {
    jorvane().preferences()->applyColorSettings();

    if (!m_peakMeter.openMixer())
        return StepResult::End;
    if (prepareLevelMeter && !prepareLevelMeter())
        return StepResult::Failed;

    RegCreateKeyPath(SettingNames::StartupPath);
    RegSetString(SettingNames::StartupPath, SettingNames::VersionValue,
                 QString::number(PlaybackSession::Revision));

    if (checkForUpdate && !checkForUpdate())
        return StepResult::Failed;

    if (const QStringList paths = commandLinePaths(); !paths.isEmpty()) {
        m_session->startWithList(paths);
        emit stripRefreshWanted(true);
    }

    if (registerMp3Association && !registerMp3Association())
        return StepResult::Failed;

    if (singleInstanceStep() == StepResult::End)
        return StepResult::End;

    if (jorvane().preferences()->stayOnTop())
        MakeTopmost(window());
    showPlayState();
    addTrayIcon();

    m_session->startAtFullVolume();
    return StepResult::Done;
}

// Another player of this user runs: it comes to the front, adds the files of this start's
// command line to its list and plays the first of them, and this one ends before any
// timer fires.
PlayerWindow::StepResult PlayerWindow::singleInstanceStep() {
    if (!m_instance) {
        m_instance = new SingleInstance(Jorvane::title(), this);
        connect(m_instance, &SingleInstance::activationRequested, this,
                &PlayerWindow::bringToFront);
        connect(m_instance, &SingleInstance::filesHandedOver, this,
                [this](const QStringList &paths) {
                    m_fileDialog.setFileName(paths.constFirst());
                    m_session->addAndPlay(paths);
                    bringToFront();
                });
    }
    const QStringList paths = commandLinePaths();
    if (!m_instance->activateRunning(paths) && m_instance->listen(paths))
        return StepResult::Done;
    QGuiApplication::setApplicationDisplayName(EndingTitle);
    window()->setWindowTitle(EndingTitle);
    jorvane().end();
    return StepResult::End;
}

void PlayerWindow::addTrayIcon() {
    m_trayIcon.show(window(), window()->windowIcon(), TrayTip);
}

void PlayerWindow::exitProgram() {
    m_trayIcon.remove();
    jorvane().end();
}

// Closing the player in any way ends the program; the window itself stays.
void PlayerWindow::onCloseRequest(bool &cancel) {
    cancel = true;
    exitProgram();
}
