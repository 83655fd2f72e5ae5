/*
 * Each property and method of the Player interface is passed to the MprisService that owns this
 * adaptor, which checks the request and carries it out through the player window, session or list.
 * Seeked is emitted by the service through its pointer to this adaptor.
 */
#include "desktop/MprisPlayer.h"

#include "desktop/MprisService.h"

#include <QDBusConnection>
#include <QDBusError>
#include <QDBusMessage>

// Making the service the adaptor's parent ties the adaptor's lifetime to the service, and lets
// registerObject with ExportAdaptors find and export it.
MprisPlayer::MprisPlayer(MprisService *service)
    : QDBusAbstractAdaptor(service), m_service(service) {}

QString MprisPlayer::PlaybackStatus() const {
    return m_service->playbackStatus();
}

QString MprisPlayer::LoopStatus() const {
    return m_service->loopStatus();
}

void MprisPlayer::setLoopStatus(const QString &status) {
    m_service->setLoopStatus(status);
}

bool MprisPlayer::Shuffle() const {
    return m_service->shuffle();
}

void MprisPlayer::setShuffle(bool on) {
    m_service->setShuffle(on);
}

QVariantMap MprisPlayer::Metadata() const {
    return m_service->metadata();
}

double MprisPlayer::Volume() const {
    return m_service->volume();
}

void MprisPlayer::setVolume(double volume) {
    m_service->setVolume(volume);
}

bool MprisPlayer::CanGoNext() const {
    return m_service->canGoNext();
}

bool MprisPlayer::CanGoPrevious() const {
    return m_service->canGoPrevious();
}

bool MprisPlayer::CanPlay() const {
    return m_service->canPlay();
}

bool MprisPlayer::CanPause() const {
    return m_service->canPause();
}

bool MprisPlayer::CanSeek() const {
    return m_service->canSeek();
}

qlonglong MprisPlayer::Position() const {
    return m_service->position();
}

void MprisPlayer::Next() {
    m_service->next();
}

void MprisPlayer::Previous() {
    m_service->previous();
}

void MprisPlayer::Pause() {
    m_service->pause();
}

void MprisPlayer::PlayPause() {
    m_service->playPause();
}

void MprisPlayer::Stop() {
    m_service->stop();
}

void MprisPlayer::Play() {
    m_service->play();
}

// Offset is relative, in microseconds; the service goes to the next track when the target passes
// the end.
void MprisPlayer::Seek(qlonglong Offset) {
    m_service->seekBy(Offset);
}

// The service's true or false result is dropped here: a mismatched id or an out-of-range position
// simply does nothing.
void MprisPlayer::SetPosition(const QDBusObjectPath &TrackId, qlonglong Position) {
    m_service->setPosition(TrackId.path(), Position);
}

void MprisPlayer::OpenUri(const QString &Uri, const QDBusMessage &message) {
    if (m_service->openUri(Uri))
        return;
    // The delayed reply stops QtDBus from sending its own empty reply, so the error below is the
    // caller's only answer.
    message.setDelayedReply(true);
    m_service->connection().send(message.createErrorReply(
        QDBusError::InvalidArgs, QStringLiteral("Not a file this player can open: %1").arg(Uri)));
}
