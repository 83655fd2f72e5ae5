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

// A command line quoted as a whole loses its quotes, but one that names an existing
// file as it stands is that file, whose name may hold quotes of its own.
QString fileOfCommandLine(const QString &commandLine) {
    if (QFileInfo(commandLine).isFile())
        return commandLine;
    return QString(commandLine).remove(QLatin1Char('"'));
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

    const QString file = fileOfCommandLine(jorvane().commandLine());
    if (!file.isEmpty()) {
        // Made absolute now: the file's address is shown to the desktop, and the folder it
        // is relative to may change.
        m_session->startWith(QFileInfo(file).absoluteFilePath());
        m_session->scheduleOpen();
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

// Another player of this user runs: it comes to the front and plays the file of this
// start's command line, and this one ends before any timer fires.
PlayerWindow::StepResult PlayerWindow::singleInstanceStep() {
    if (!m_instance) {
        m_instance = new SingleInstance(Jorvane::title(), this);
        connect(m_instance, &SingleInstance::activationRequested, this,
                &PlayerWindow::bringToFront);
        connect(m_instance, &SingleInstance::fileHandedOver, this, [this](const QString &path) {
            takeFileChoice(path);
            bringToFront();
        });
    }
    const QString file = m_session->currentFile();
    if (!m_instance->activateRunning(file) && m_instance->listen(file))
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
