#include "app/Jorvane.h"
#include "audio/MeterTrace.h"
#include "player/LevelMeterBox.h"
#include "player/PlayerWindow.h"
#include "engine/AbstractMp3Play.h"
#include "platform/Mixer.h"
#include "platform/SingleInstance.h"
#include "platform/SkinLabel.h"
#include "platform/SkinPicture.h"
#include "platform/WindowServices.h"
#include "settings/General.h"
#include "settings/PreferencesWindow.h"
#include "strip/StripWindow.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFileInfo>
#include <QLineEdit>
#include <QTimer>
#include <cstring>

namespace {
const QString VersionPath = QStringLiteral("HKEY_CURRENT_USER\\Software\\Jorvane 2000\\Startup");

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

QString PlayerWindow::AppPath2() {
    QString folder = QCoreApplication::applicationDirPath();
    if (!folder.endsWith(QLatin1Char('/')))
        folder += QLatin1Char('/');
    return folder;
}

// The stored settings go into the preferences controls, which every later reader asks. A
// failure while reading them goes on with the colours, as success does; a failure after
// that runs the sequence again from the colours, and a second one ends it.
void PlayerWindow::onLoad() {
    jorvane().pref()->loadStoredSettings();
    for (int run = 0; run < 2; ++run) {
        if (startupFromColours() != StepResult::Failed)
            return;
    }
}

void PlayerWindow::setClockColor(const QColor &color) {
    for (QWidget *field : {Label1(), Label3(), Label4()})
        setTextColor(field, color);
}

void PlayerWindow::setMeterColor(const QColor &color) {
    picPeakVol()->setForeColor(color);
}

void PlayerWindow::stopTitleGlow() {
    Timer5()->stop();
}

void PlayerWindow::stopLevelMeter() {
    Timer6()->stop();
}

void PlayerWindow::setMeterStep(const QString &stepText) {
    m_meterStep = MeterTrace::step(stepText);
}

PlayerWindow::StepResult PlayerWindow::startupFromColours() {
    jorvane().pref()->applyColorSettings();

    if (mixerOpen(&MixerHandle, 0, 0, 0, 0) != MMSYSERR_NOERROR)
        return StepResult::End;
    if (PrepareLevelMeter && !PrepareLevelMeter())
        return StepResult::Failed;

    const QString revision = QString::number(Revision);
    RegCreateKeyPath(VersionPath);
    RegSetString(VersionPath, QStringLiteral("Version"), revision);
    txtVersionNumber()->setText(revision);

    if (VersionCheck && !VersionCheck())
        return StepResult::Failed;

    Mp3Load()->setText(fileOfCommandLine(jorvane().commandLine()));
    if (!Mp3Load()->text().isEmpty()) {
        Timer1()->start();
        jorvane().shade()->Timer1()->start();
    }

    if (RegisterMp3Association && !RegisterMp3Association())
        return StepResult::Failed;

    if (singleInstanceStep() == StepResult::End)
        return StepResult::End;

    if (jorvane().pref()->stayOnTopBox()->checkState() == Qt::Checked)
        MakeTopmost(window());
    ShowPlayState(StatusPlay(), StatusStop());
    addTrayIcon();

    Mp3Play1()->SetVolume(100, 100);
    for (int i = 1; i <= 20; ++i)
        v(i)->setShown(true);
    Text10()->setText(QStringLiteral("100"));
    Text11()->setText(QStringLiteral("100"));
    return StepResult::Done;
}

// Another player of this user runs: it comes to the front and plays the file of this
// start's command line, and this one ends before any timer fires.
PlayerWindow::StepResult PlayerWindow::singleInstanceStep() {
    if (!m_instance) {
        m_instance = new SingleInstance(Jorvane::title(), this);
        connect(m_instance, &SingleInstance::activationRequested, this, &PlayerWindow::BringToFront);
        connect(m_instance, &SingleInstance::fileHandedOver, this, [this](const QString &path) {
            TakeFileChoice(path);
            BringToFront();
        });
    }
    const QString file = Mp3Load()->text();
    if (!m_instance->activateRunning(file) && m_instance->listen(file))
        return StepResult::Done;
    QGuiApplication::setApplicationDisplayName(QStringLiteral("#$#"));
    window()->setWindowTitle(QStringLiteral("#$#"));
    jorvane().end();
    return StepResult::End;
}

void PlayerWindow::addTrayIcon() {
    static const char tip[] = "Jorvane for Windows!";
    TrayIcon.cbSize = 88;
    TrayIcon.hWnd = window();
    TrayIcon.uID = 1;
    TrayIcon.uFlags = NIF_MESSAGE | NIF_ICON | NIF_TIP;
    TrayIcon.uCallbackMessage = WM_MOUSEMOVE;
    TrayIcon.hIcon = window()->windowIcon();
    TrayIcon.szTip.fill(' ');
    std::memcpy(TrayIcon.szTip.data(), tip, sizeof tip);
    Shell_NotifyIcon(NIM_ADD, TrayIcon);
}

void PlayerWindow::ExitProgram() {
    Shell_NotifyIcon(NIM_DELETE, TrayIcon);
    jorvane().end();
}

// Closing the player in any way ends the program; the window itself stays.
void PlayerWindow::onCloseRequest(bool &cancel) {
    cancel = true;
    ExitProgram();
}
