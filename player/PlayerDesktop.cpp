// The player's ways in from the desktop: the media controls, a second start and files
// dropped on its windows all end in these operations, the same the buttons use.
#include "app/PlaybackSession.h"
#include "player/PlayerWindow.h"

// As a choice in the file dialog: the path becomes the current file and the dialog's
// preset name, the engine stops, and the file opens and plays one second later.
void PlayerWindow::takeFileChoice(const QString &path) {
    m_fileDialog.setFileName(path);
    m_session->takeFileAndPlay(path);
}

// Files dropped on the player or the strip become the list, and its first one plays.
void PlayerWindow::takeDroppedFiles(const QStringList &paths) {
    m_fileDialog.setFileName(paths.constFirst());
    m_session->replaceAndPlay(paths);
}

void PlayerWindow::bringToFront() {
    normalMode();
    Show();
}

void PlayerWindow::setVolumeLevel(int level) {
    m_session->setVolume(level);
}
