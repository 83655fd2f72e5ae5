// The player's ways in from the desktop: the media controls, a second start and files
// dropped on its windows all end in these operations, the same the buttons use.
#include "player/PlayerWindow.h"
#include "engine/AbstractMp3Play.h"

#include <QLineEdit>
#include <QTimer>

// As ChooseMp3File after the dialog: the path becomes the current file and the dialog's
// preset name, the engine stops, and the file opens and plays one second later.
void PlayerWindow::TakeFileChoice(const QString &path) {
    m_commonDialog1.setFileName(path);
    Mp3Load()->setText(path);
    Mp3Play1()->Stop();
    if (!Timer1()->isActive())
        Timer1()->start();
}

void PlayerWindow::BringToFront() {
    NormalMode();
    Show();
}

// The ordinary volume step's path: both channels, the read-back into Text11 and Text10,
// LevelValue and the bar.
void PlayerWindow::SetVolumeLevel(int level) {
    AbstractMp3Play *engine = Mp3Play1();
    const auto channel = static_cast<short>(level);
    engine->SetVolume(channel, channel);
    Text11()->setText(QString::number(engine->VolumeLeft()));
    Text10()->setText(QString::number(engine->VolumeRight()));
    LevelValue = Text10()->text().toInt();
    ShowVolumeBar(LevelValue);
}
