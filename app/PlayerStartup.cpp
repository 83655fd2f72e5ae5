#include "app/Jorvane.h"
#include "app/PeakVolBox.h"
#include "app/frmPlayer.h"
#include "engine/AbstractMp3Play.h"
#include "platform/Mixer.h"
#include "platform/SingleInstance.h"
#include "platform/SkinLabel.h"
#include "platform/SkinPicture.h"
#include "platform/WindowServices.h"
#include "settings/General.h"
#include "settings/frmPref.h"
#include "shade/frmShade.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QTimer>
#include <cstring>
#include <limits>
#include <optional>

namespace {
const QString SettingsPath = QStringLiteral("HKEY_LOCAL_MACHINE");
const QString VersionPath = QStringLiteral("HKEY_CURRENT_USER\\Software\\Jorvane 2000\\Startup");

// A stored setting as a 16-bit integer; nothing when it is missing or no such number.
std::optional<int> storedInteger(const QString &name) {
    const std::optional<qint32> number = RegGetString(SettingsPath, name).toNumber();
    if (!number || *number < std::numeric_limits<qint16>::min() ||
        *number > std::numeric_limits<qint16>::max())
        return std::nullopt;
    return *number;
}

// A list takes an index it has, or -1 for no selection.
bool setListIndex(QComboBox *list, std::optional<int> index) {
    if (!index || *index < -1 || *index >= list->count())
        return false;
    list->setCurrentIndex(*index);
    return true;
}

// A check box takes 0 (clear), 1 (checked) or 2 (grayed).
bool setCheckValue(QCheckBox *box, std::optional<int> value) {
    if (!value || *value < 0 || *value > 2)
        return false;
    if (*value == 2)
        box->setTristate(true);
    box->setCheckState(static_cast<Qt::CheckState>(*value));
    return true;
}

// A colour written &HBBGGRR.
QColor bgr(quint32 value) {
    return QColor(value & 0xFF, (value >> 8) & 0xFF, (value >> 16) & 0xFF);
}

// Index 0 to 8 of the colour lists; only "Default" differs between clock and meter.
std::optional<QColor> listColor(int index, quint32 defaultColor) {
    static const quint32 colors[] = {0,        0xFF0000, 0x0000FF, 0x0080FF, 0x0000C0,
                                     0x00FFFF, 0xFF00FF, 0xFFFFFF, 0xC0C0C0};
    if (index < 0 || index > 8)
        return std::nullopt;
    return bgr(index == 0 ? defaultColor : colors[index]);
}

void setTextColor(QWidget *widget, const QColor &color) {
    QPalette palette = widget->palette();
    palette.setColor(QPalette::WindowText, color);
    widget->setPalette(palette);
}
} // namespace

QString frmPlayer::AppPath2() {
    QString folder = QCoreApplication::applicationDirPath();
    if (!folder.endsWith(QLatin1Char('/')))
        folder += QLatin1Char('/');
    return folder;
}

// A failure while reading the settings goes on with the colours, as success does; a
// failure after that runs the sequence again from the colours, and a second one ends it.
void frmPlayer::Form_Load() {
    readStoredSettings();
    for (int run = 0; run < 2; ++run) {
        if (startupFromColours() != StepResult::Failed)
            return;
    }
}

// The settings go into the preferences controls, which every later reader asks. The
// first value that is missing or refused leaves it and those after it as they are.
bool frmPlayer::readStoredSettings() {
    frmPref *pref = jorvane().pref();
    if (!setListIndex(pref->Combo1(), storedInteger(QStringLiteral("MeterColor"))))
        return false;
    if (!setListIndex(pref->Combo2(), storedInteger(QStringLiteral("ClockColor"))))
        return false;
    if (!setCheckValue(pref->OnTop(), storedInteger(QStringLiteral("OnTop"))))
        return false;
    if (!setCheckValue(pref->Flash(), storedInteger(QStringLiteral("Flash"))))
        return false;
    if (!setCheckValue(pref->VU(), storedInteger(QStringLiteral("VU"))))
        return false;
    pref->Int2()->setText(RegGetString(SettingsPath, QStringLiteral("UpdateInt")).toText());
    return true;
}

void frmPlayer::ApplyColorSettings() {
    frmPref *pref = jorvane().pref();
    if (const auto clock = listColor(pref->Combo2()->currentIndex(), 0xFF0000)) {
        for (QWidget *field : {Label1(), Label3(), Label4()})
            setTextColor(field, *clock);
    }
    if (const auto meter = listColor(pref->Combo1()->currentIndex(), 0x00FF00))
        picPeakVol()->setForeColor(*meter);
}

frmPlayer::StepResult frmPlayer::startupFromColours() {
    ApplyColorSettings();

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

    Mp3Load()->setText(QString(jorvane().commandLine()).remove(QLatin1Char('"')));
    if (!Mp3Load()->text().isEmpty()) {
        Timer1()->start();
        jorvane().shade()->Timer1()->start();
    }

    if (RegisterMp3Association && !RegisterMp3Association())
        return StepResult::Failed;

    if (singleInstanceStep() == StepResult::End)
        return StepResult::End;

    if (jorvane().pref()->OnTop()->checkState() == Qt::Checked)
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

// Another player of this user runs: it comes to the front, and this one ends before any
// timer fires, its command line unplayed.
frmPlayer::StepResult frmPlayer::singleInstanceStep() {
    if (!m_instance) {
        m_instance = new SingleInstance(Jorvane::title(), this);
        connect(m_instance, &SingleInstance::activationRequested, this, &frmPlayer::bringToFront);
    }
    if (!m_instance->activateRunning() && m_instance->listen())
        return StepResult::Done;
    QGuiApplication::setApplicationDisplayName(QStringLiteral("#$#"));
    window()->setWindowTitle(QStringLiteral("#$#"));
    jorvane().end();
    return StepResult::End;
}

// The running player comes to the front in whichever of its windows shows.
void frmPlayer::bringToFront() {
    for (QWidget *w : {window(), jorvane().shade()->window()}) {
        if (w->isVisible()) {
            w->raise();
            w->activateWindow();
            return;
        }
    }
}

void frmPlayer::addTrayIcon() {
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

void frmPlayer::ExitProgram() {
    Shell_NotifyIcon(NIM_DELETE, TrayIcon);
    jorvane().end();
}

// Closing the player in any way ends the program; the window itself stays.
void frmPlayer::Form_Unload(bool &cancel) {
    cancel = true;
    ExitProgram();
}
