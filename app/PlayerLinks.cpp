// The player's links to the title display, the level meter and the windows that other
// parts of the program provide. Each empty body is the single place where that part is
// called from the player.
#include "app/Jorvane.h"
#include "app/frmPlayer.h"
#include "platform/MessageBox.h"
#include "platform/WindowServices.h"
#include "shade/frmShade.h"
#include "update/OnlineUpdates.h"

namespace {
const QString MakerSite = QStringLiteral("http://www.harbex.example/");
const QString PromoPage = QStringLiteral("http://www.harbex.example/jorvane/");
} // namespace

void frmPlayer::openMakerSite() {
    OpenUrl(MakerSite);
}

void frmPlayer::openPromoPage() {
    OpenUrl(PromoPage);
}

void frmPlayer::showPlaylistMessage() {
    showMessageBox(QStringLiteral("Sorry, not yet Implemented!"));
}

// Title composition from the tag or the file name, into TitleText.
void frmPlayer::ComposeTitle() {}

// The stereo and mono pictures from the engine's Channels.
void frmPlayer::ShowStreamKind() {}

// SampleRate and Bitrate into Label12 and Label13.
void frmPlayer::ShowStreamRates() {}

// TitleText into MarqueeText.
void frmPlayer::StartMarquee() {}

// Mp3Load into the Path field of the file-properties window.
void frmPlayer::HandPathToTags() {}

// Clears the level meter's trace in picPeakVol.
void frmPlayer::ClearLevelMeter() {}

void frmPlayer::showTags() {}
void frmPlayer::showEncoder() {}
void frmPlayer::showDecoder() {}
void frmPlayer::closeEncoder() {}
void frmPlayer::closeDecoder() {}
void frmPlayer::showUpdate() {
    OnlineUpdates();
}
