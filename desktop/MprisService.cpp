#include "desktop/MprisService.h"

#include "app/PlaybackSession.h"
#include "desktop/CoverArt.h"
#include "desktop/EngineWatch.h"
#include "desktop/Mp3FileCheck.h"
#include "desktop/MprisPlayer.h"
#include "desktop/MprisRoot.h"
#include "player/PlayerWindow.h"
#include "playlist/Playlist.h"

#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QFileInfo>
#include <QUrl>
#include <cmath>
#include <limits>
#include <utility>

namespace {
const QString PlayerInterface = QStringLiteral("org.mpris.MediaPlayer2.Player");
const QString LoopNone = QStringLiteral("None");
const QString LoopTrack = QStringLiteral("Track");
const QString LoopPlaylist = QStringLiteral("Playlist");
} // namespace

MprisService::MprisService(PlaybackSession *session, PlayerWindow *player, EngineWatch *engine,
                           QObject *parent)
    : QObject(parent), m_session(session), m_player(player), m_engine(engine),
      m_connection(QString()) {
    new MprisRoot(this);
    m_playerAdaptor = new MprisPlayer(this);
    connect(engine, &EngineWatch::changed, this, &MprisService::refresh);
    connect(engine, &EngineWatch::seeked, this, &MprisService::announceSeek);
    connect(engine, &AbstractMp3Play::FramePlayed, this, [this] { m_seekFrame = -1; });
    // What can be done changes with the file chosen, before the engine hears of it.
    connect(session, &PlaybackSession::fileChanged, this, &MprisService::refresh);
    connect(session, &PlaybackSession::stateChanged, this, &MprisService::refresh);
    connect(session, &PlaybackSession::repeatChanged, this, &MprisService::refresh);
    // The list decides what Next and Previous reach, and names the track.
    Playlist *list = session->playlist();
    connect(list, &Playlist::changed, this, &MprisService::refresh);
    connect(list, &Playlist::currentChanged, this, &MprisService::refresh);
    connect(list, &Playlist::modesChanged, this, &MprisService::refresh);
    connect(list, &Playlist::entryChanged, this, &MprisService::listEntryChanged);
    refresh();
}

MprisService::~MprisService() {
    if (m_registered) {
        m_connection.unregisterService(QLatin1String(ServiceName));
        m_connection.unregisterObject(QLatin1String(ObjectPath));
    }
}

bool MprisService::registerOn(QDBusConnection connection) {
    if (m_registered || !connection.isConnected())
        return false;
    if (!connection.registerObject(QLatin1String(ObjectPath), this,
                                   QDBusConnection::ExportAdaptors))
        return false;
    if (!connection.registerService(QLatin1String(ServiceName))) {
        connection.unregisterObject(QLatin1String(ObjectPath));
        return false;
    }
    m_connection = connection;
    m_registered = true;
    return true;
}

QString MprisService::playbackStatus() const {
    switch (m_engine->State()) {
    case PlayState::Playing:
        return QStringLiteral("Playing");
    case PlayState::Paused:
        return QStringLiteral("Paused");
    default:
        return QStringLiteral("Stopped");
    }
}

// The Repeat button plays the track again before the list repeats, so it wins.
QString MprisService::loopStatus() const {
    if (m_session->repeat())
        return LoopTrack;
    return m_session->playlist()->repeatAll() ? LoopPlaylist : LoopNone;
}

bool MprisService::shuffle() const {
    return m_session->playlist()->shuffle();
}

QString MprisService::trackId() const {
    if (m_trackPath.isEmpty())
        return QLatin1String(NoTrack);
    return QLatin1String(TrackPrefix) + QString::number(m_trackEntry);
}

qlonglong MprisService::frameToUs(double frame) const {
    return std::llround(frame * double(m_engine->FrameMs()) * 1000.0);
}

qlonglong MprisService::lengthUs() const {
    return frameToUs(m_engine->TotalFrames());
}

// The tag's fields where it has them; the title falls back to the file's name.
QVariantMap MprisService::metadata() const {
    QVariantMap data;
    data.insert(QStringLiteral("mpris:trackid"), QVariant::fromValue(QDBusObjectPath(trackId())));
    if (m_trackPath.isEmpty())
        return data;
    const bool tagged = m_engine->HasTag();
    const QString title = tagged ? m_engine->TagTitle().trimmed() : QString();
    data.insert(QStringLiteral("xesam:title"),
                title.isEmpty() ? QFileInfo(m_trackPath).fileName() : title);
    if (tagged) {
        const QString artist = m_engine->TagArtist().trimmed();
        if (!artist.isEmpty())
            data.insert(QStringLiteral("xesam:artist"), QStringList{artist});
        const QString album = m_engine->TagAlbum().trimmed();
        if (!album.isEmpty())
            data.insert(QStringLiteral("xesam:album"), album);
    }
    const Playlist *list = m_session->playlist();
    if (const int row = list->rowOf(m_trackEntry); row >= 0 && list->at(row).trackNumber > 0)
        data.insert(QStringLiteral("xesam:trackNumber"), list->at(row).trackNumber);
    data.insert(QStringLiteral("mpris:length"), lengthUs());
    data.insert(QStringLiteral("xesam:url"),
                QUrl::fromLocalFile(m_trackPath).toString(QUrl::FullyEncoded));
    if (!m_artUrl.isEmpty())
        data.insert(QStringLiteral("mpris:artUrl"), m_artUrl);
    return data;
}

// The frame last heard, as the clock shows it, or the frame a seek went to until the
// engine reports from there.
qlonglong MprisService::position() const {
    if (m_engine->State() == PlayState::Stopped)
        return 0;
    const double frame = m_seekFrame >= 0 ? m_seekFrame : m_session->lastFrame();
    return std::max<qlonglong>(0, frameToUs(frame));
}

double MprisService::volume() const {
    return m_engine->VolumeRight() / 100.0;
}

bool MprisService::canGoNext() const {
    return m_session->canGoNext();
}

bool MprisService::canGoPrevious() const {
    return m_session->canGoPrevious();
}

bool MprisService::canPlay() const {
    return m_session->hasFile();
}

bool MprisService::canPause() const {
    return m_engine->State() != PlayState::Stopped;
}

bool MprisService::canSeek() const {
    return m_engine->State() != PlayState::Stopped;
}

// Without a file Play would have to ask the user for one; a bus request never does.
void MprisService::play() {
    const PlayState state = m_engine->State();
    if (state == PlayState::Paused)
        m_player->pause();
    else if (state != PlayState::Playing && canPlay())
        m_player->play();
}

void MprisService::pause() {
    if (m_engine->State() == PlayState::Playing)
        m_player->pause();
}

void MprisService::playPause() {
    if (m_engine->State() == PlayState::Stopped)
        play();
    else
        m_player->pause();
}

void MprisService::stop() {
    m_player->stop();
}

void MprisService::next() {
    m_session->next();
}

void MprisService::previous() {
    m_session->previous();
}

// Track and Playlist each leave the other mode as it is, except that Playlist turns the
// Repeat button off, which would otherwise hide it.
void MprisService::setLoopStatus(const QString &status) {
    Playlist *list = m_session->playlist();
    if (status == LoopNone) {
        m_session->setRepeat(false);
        list->setRepeatAll(false);
    } else if (status == LoopTrack) {
        m_session->setRepeat(true);
    } else if (status == LoopPlaylist) {
        m_session->setRepeat(false);
        list->setRepeatAll(true);
    }
}

void MprisService::setShuffle(bool on) {
    m_session->playlist()->setShuffle(on);
}

// A seek before the start goes to the start; one past the end is a Next, and is ignored
// when there is no next track. The position is never negative, so only a forward offset
// can overflow, and a target beyond the range of microseconds is past any end.
void MprisService::seekBy(qlonglong offset) {
    if (m_engine->State() == PlayState::Stopped)
        return;
    const qlonglong from = position();
    if (offset > std::numeric_limits<qlonglong>::max() - from || from + offset > lengthUs()) {
        next();
        return;
    }
    seekTo(std::max<qlonglong>(0, from + offset));
}

bool MprisService::setPosition(const QString &id, qlonglong position) {
    if (id != trackId() || m_trackPath.isEmpty() || position < 0 || position > lengthUs())
        return false;
    seekTo(position);
    return true;
}

void MprisService::seekTo(qlonglong position) {
    if (m_engine->State() == PlayState::Stopped || position > lengthUs())
        return;
    const double frameMs = m_engine->FrameMs();
    if (frameMs <= 0)
        return;
    m_engine->Seek(static_cast<int>(std::llround(double(position) / 1000.0 / frameMs)));
}

// file://localhost/ names this machine, as an empty host does. What the engine would
// refuse is refused here, before the playing track is stopped for it.
bool MprisService::openUri(const QString &uri) {
    QUrl url(uri, QUrl::TolerantMode);
    if (!url.isValid() || !url.isLocalFile())
        return false;
    if (url.host().compare(QLatin1String("localhost"), Qt::CaseInsensitive) == 0)
        url.setHost(QString());
    const QString path = url.toLocalFile();
    if (!Mp3FileCheck::isPlayable(path))
        return false;
    m_player->takeFileChoice(path);
    return true;
}

void MprisService::setVolume(double volume) {
    if (std::isnan(volume))
        return;
    const int steps = PlaybackSession::FullVolume / PlaybackSession::VolumeStep;
    const auto step = static_cast<int>(std::lround(std::clamp(volume, 0.0, 1.0) * steps));
    m_player->setVolumeLevel(step * PlaybackSession::VolumeStep);
}

void MprisService::raise() {
    m_player->bringToFront();
}

void MprisService::quit() {
    m_player->exitProgram();
}

void MprisService::announceSeek(int frame) {
    m_seekFrame = std::max(0, frame);
    if (m_registered)
        emit m_playerAdaptor->Seeked(position());
}

void MprisService::followListEntry() {
    const Playlist *list = m_session->playlist();
    if (const int row = list->currentRow(); row >= 0 && list->at(row).path == m_trackPath)
        m_trackEntry = list->at(row).id;
}

// Of the entries the tag reader fills in, only the track's changes the metadata; a mark
// changes what Next and Previous reach.
void MprisService::listEntryChanged(int row) {
    const PlaylistEntry &entry = m_session->playlist()->at(row);
    if (entry.id == m_trackEntry || !entry.playable())
        refresh();
}

void MprisService::refresh() {
    const QString path = m_engine->openPath();
    if (path != m_trackPath) {
        m_trackPath = path;
        m_trackEntry = 0;
        m_seekFrame = -1;
    }
    followListEntry();
    // The picture arrives with the open's result, after the path changed.
    const QByteArray picture = m_engine->TagPicture();
    if (picture.size() != m_artPictureSize || path != m_artPath) {
        m_artPictureSize = picture.size();
        m_artPath = path;
        m_artUrl = path.isEmpty() ? QString()
                                  : CoverArt::urlFor(path, picture, m_engine->TagPictureMimeType());
    }
    QVariantMap changed;
    const QString status = playbackStatus();
    if (status != m_status)
        changed.insert(QStringLiteral("PlaybackStatus"), m_status = status);
    const QString loop = loopStatus();
    if (loop != m_loopStatus)
        changed.insert(QStringLiteral("LoopStatus"), m_loopStatus = loop);
    const QVariantMap data = metadata();
    if (data != m_metadata)
        changed.insert(QStringLiteral("Metadata"), m_metadata = data);
    const double level = volume();
    if (level != m_volume)
        changed.insert(QStringLiteral("Volume"), m_volume = level);
    const std::pair<const char *, bool> abilities[] = {
        {"Shuffle", shuffle()}, {"CanGoNext", canGoNext()}, {"CanGoPrevious", canGoPrevious()},
        {"CanPlay", canPlay()}, {"CanPause", canPause()},   {"CanSeek", canSeek()}};
    for (const auto &[name, able] : abilities) {
        const QString key = QLatin1String(name);
        if (!m_abilities.contains(key) || m_abilities.value(key) != able) {
            m_abilities.insert(key, able);
            changed.insert(key, able);
        }
    }
    if (!changed.isEmpty())
        sendPropertiesChanged(PlayerInterface, changed);
}

void MprisService::sendPropertiesChanged(const QString &interface, const QVariantMap &changed) {
    if (!m_registered)
        return;
    QDBusMessage signal = QDBusMessage::createSignal(
        QLatin1String(ObjectPath), QStringLiteral("org.freedesktop.DBus.Properties"),
        QStringLiteral("PropertiesChanged"));
    signal << interface << changed << QStringList();
    m_connection.send(signal);
}
