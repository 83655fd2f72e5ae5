// The player's links to the title display, the level meter and the windows that other
// parts of the program provide. Each body is the single place where that part is called
// from the player.
#include "app/Jorvane.h"
#include "player/LevelMeterBox.h"
#include "player/PlayerWindow.h"
#include "engine/AbstractMp3Play.h"
#include "platform/MessageBox.h"
#include "platform/SkinLabel.h"
#include "platform/SkinPicture.h"
#include "platform/WindowServices.h"
#include "strip/StripWindow.h"
#include "tools/DecoderWindow.h"
#include "tools/EncoderWindow.h"
#include "tools/PropertiesWindow.h"
#include "update/OnlineUpdates.h"

#include <QLineEdit>

namespace {
const QString MakerSite = QStringLiteral("http://www.harbex.example/");
const QString PromoPage = QStringLiteral("http://www.harbex.example/jorvane/");
} // namespace

void PlayerWindow::openMakerSite() {
    OpenUrl(MakerSite);
}

void PlayerWindow::openPromoPage() {
    OpenUrl(PromoPage);
}

void PlayerWindow::showPlaylistMessage() {
    showMessageBox(shownFace(), QStringLiteral("Sorry, not yet Implemented!"));
}

// Title composition from the tag or the file name, into TitleText. The file name is what
// follows the path's last "/", or the whole path when it has none; a backslash is an
// ordinary character of a name here.
void PlayerWindow::ComposeTitle() {
    const AbstractMp3Play *engine = Mp3Play1();
    if (engine->HasTag()) {
        TitleText = QString(27, QLatin1Char(' ')) + engine->TagArtist() + QStringLiteral("  --  ") +
                    engine->TagTitle() + QString(13, QLatin1Char(' '));
        return;
    }
    const QString path = Mp3Load()->text();
    const QString name = path.mid(path.lastIndexOf(QLatin1Char('/')) + 1);
    TitleText = QString(42, QLatin1Char(' ')) + name + QString(30, QLatin1Char(' '));
}

// The stereo and mono pictures from the engine's Channels.
void PlayerWindow::ShowStreamKind() {
    const bool stereo = Mp3Play1()->Channels() == 0;
    StereoON()->setShown(stereo);
    MonoON()->setShown(!stereo);
}

// SampleRate (kHz) and Bitrate (kbps) into Label12 and Label13, each sized to its text.
void PlayerWindow::ShowStreamRates() {
    Label12()->setText(QString::number(Mp3Play1()->SampleRate()));
    m_label12->adjustSize();
    Label13()->setText(QString::number(Mp3Play1()->Bitrate()));
    m_label13->adjustSize();
}

// TitleText into MarqueeText.
void PlayerWindow::StartMarquee() {
    MarqueeText = TitleText;
}

// Mp3Load into the Path field of the file-properties window.
void PlayerWindow::HandPathToTags() {
    jorvane().tags()->setPath(Mp3Load()->text());
}

// Clears the level meter's trace in picPeakVol.
void PlayerWindow::ClearLevelMeter() {
    picPeakVol()->Cls();
}

void PlayerWindow::showTags() {
    jorvane().tags()->Show();
}

void PlayerWindow::showEncoder() {
    jorvane().encoder()->Show();
}

void PlayerWindow::showDecoder() {
    jorvane().decoder()->Show();
}

void PlayerWindow::closeEncoder() {
    jorvane().encoder()->Unload();
}

void PlayerWindow::closeDecoder() {
    jorvane().decoder()->Unload();
}

QWidget *PlayerWindow::shownFace() {
    for (Form *face : {static_cast<Form *>(this), static_cast<Form *>(jorvane().shade())}) {
        if (face->isLoaded() && face->window()->isVisible())
            return face->window();
    }
    return nullptr;
}

void PlayerWindow::showUpdate() {
    showNoUpdatesMessage(shownFace());
}
