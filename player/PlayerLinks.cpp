// The player's links to the title display, the level meter and the windows that other
// parts of the program provide. Each body is the single place where that part is called
// from the player.
#include "app/Jorvane.h"
#include "app/PlaybackSession.h"
#include "engine/AbstractMp3Play.h"
#include "platform/MessageBox.h"
#include "platform/SkinLabel.h"
#include "platform/SkinPicture.h"
#include "platform/WindowServices.h"
#include "player/LevelMeterBox.h"
#include "player/PlayerWindow.h"
#include "playlist/PlaylistWindow.h"
#include "strip/StripWindow.h"
#include "tools/DecoderWindow.h"
#include "tools/EncoderWindow.h"
#include "tools/PropertiesWindow.h"
#include "update/OnlineUpdates.h"

namespace {
const QString MakerSite = QStringLiteral("http://www.harbex.example/");
const QString PromoPage = QStringLiteral("http://www.harbex.example/jorvane/");

// Blanks around the title, so that the marquee leaves a gap between one pass of the title
// and the next; a tagged title ("Artist  --  Title") and a file name have gaps of their
// own widths.
constexpr int TaggedLeadingBlanks = 27;
constexpr int TaggedTrailingBlanks = 13;
constexpr int NameLeadingBlanks = 42;
constexpr int NameTrailingBlanks = 30;

// What follows the path's last "/", or the whole path when it has none; a backslash is an
// ordinary character of a name here.
QString fileNameOf(const QString &path) {
    return path.mid(path.lastIndexOf(QLatin1Char('/')) + 1);
}
} // namespace

void PlayerWindow::openMakerSite() {
    OpenUrl(MakerSite);
}

void PlayerWindow::openPromoPage() {
    OpenUrl(PromoPage);
}

void PlayerWindow::showPlaylistEditor() {
    PlaylistWindow *editor = jorvane().playlistWindow();
    editor->Show();
    editor->window()->raise();
    editor->window()->activateWindow();
}

// The title from the tag, or from the file's name. The blanks around it let the marquee
// start and end off the display.
void PlayerWindow::composeTitle() {
    const AbstractMp3Play *engine = m_session->engine();
    if (engine->HasTag()) {
        m_titleText = QString(TaggedLeadingBlanks, QLatin1Char(' ')) + engine->TagArtist() +
                      QStringLiteral("  --  ") + engine->TagTitle() +
                      QString(TaggedTrailingBlanks, QLatin1Char(' '));
        return;
    }
    m_titleText = QString(NameLeadingBlanks, QLatin1Char(' ')) +
                  fileNameOf(m_session->currentFile()) +
                  QString(NameTrailingBlanks, QLatin1Char(' '));
}

// Without leading blanks, so that the words show at once, before the marquee moves.
void PlayerWindow::composeOpeningTitle() {
    m_titleText = QStringLiteral("Opening %1\u2026").arg(fileNameOf(m_session->currentFile())) +
                  QString(NameTrailingBlanks, QLatin1Char(' '));
}

// Stereo or mono, from the engine's channel mode.
void PlayerWindow::showStreamKind() {
    const bool stereo = m_session->engine()->Channels() == 0;
    m_stereo->setShown(stereo);
    m_mono->setShown(!stereo);
}

// The sample rate (kHz) and bit rate (kbps), each field sized to its text.
void PlayerWindow::showStreamRates() {
    m_sampleRate->setText(QString::number(m_session->engine()->SampleRate()));
    m_sampleRate->adjustSize();
    m_bitRate->setText(QString::number(m_session->engine()->Bitrate()));
    m_bitRate->adjustSize();
}

void PlayerWindow::startMarquee() {
    m_marqueeText = m_titleText;
}

void PlayerWindow::handPathToProperties() {
    jorvane().properties()->setPath(m_session->currentFile());
}

void PlayerWindow::clearLevelMeter() {
    window();
    m_levelMeter->Cls();
}

void PlayerWindow::showProperties() {
    jorvane().properties()->Show();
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
    for (Form *face : {static_cast<Form *>(this), static_cast<Form *>(jorvane().strip())}) {
        if (face->isLoaded() && face->window()->isVisible())
            return face->window();
    }
    return nullptr;
}

void PlayerWindow::showUpdate() {
    checkForUpdatesOnRequest(shownFace(), jorvane().update(),
                             [] { return QString::number(PlaybackSession::Revision); });
}
