/*
 * Saves the playlist to a fixed file in the user's data folder and reads it back at start. Each
 * change of the list or its current row restarts a single-shot timer whose timeout calls saveNow,
 * so a burst of edits ends in one write. Two directive lines in the file hold the current row and
 * the position the callback reports, and restore reads them back through directiveNumber. A file
 * that fails to read, or lacks the extended header, is renamed aside rather than loaded.
 */
#include "playlist/PlaylistStore.h"

#include "playlist/Playlist.h"
#include "playlist/PlaylistFile.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <cstdio>

namespace {
const QString CurrentDirective = QStringLiteral("#JORVANE-CURRENT:");
const QString PositionDirective = QStringLiteral("#JORVANE-POSITION:");

// The first line that starts with name decides: "#JORVANE-POSITION: 4410" gives 4410, while text
// after the prefix that is not a number gives fallback, as does a list with no such line.
int directiveNumber(const QStringList &directives, const QString &name, int fallback) {
    for (const QString &line : directives) {
        if (!line.startsWith(name))
            continue;
        bool isNumber = false;
        const int value = line.mid(name.size()).trimmed().toInt(&isNumber);
        return isNumber ? value : fallback;
    }
    return fallback;
}
} // namespace

PlaylistStore::PlaylistStore(Playlist *list, std::function<int()> position, QObject *parent)
    : QObject(parent), m_list(list), m_position(std::move(position)) {
    // Starting a running single-shot timer again pushes the write back, so only the last of
    // several quick changes writes.
    m_delay.setSingleShot(true);
    m_delay.setInterval(SaveDelayMs);
    connect(&m_delay, &QTimer::timeout, this, &PlaylistStore::saveNow);
    connect(list, &Playlist::changed, this, &PlaylistStore::scheduleSave);
    connect(list, &Playlist::currentChanged, this, &PlaylistStore::scheduleSave);
}

QString PlaylistStore::path() {
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) +
           QStringLiteral("/jorvane/playlist.m3u8");
}

void PlaylistStore::scheduleSave() {
    if (!m_restoring)
        m_delay.start();
}

int PlaylistStore::restore() {
    const QString file = path();
    if (!QFileInfo::exists(file))
        return 0;
    const PlaylistFile::ReadResult result = PlaylistFile::read(file);
    if (!result.error.isEmpty()) {
        setAside(result.error);
        return 0;
    }
    if (!result.extended) {
        setAside(QStringLiteral("it does not begin as a list this program writes"));
        return 0;
    }
    // The list's signals from replace and setCurrentRow reach scheduleSave while this flag is set,
    // so restoring starts no write.
    m_restoring = true;
    m_list->replace(result.entries);
    m_list->setCurrentRow(directiveNumber(result.directives, CurrentDirective, 0));
    m_restoring = false;
    // A negative saved position is read as 0.
    return std::max(0, directiveNumber(result.directives, PositionDirective, 0));
}

void PlaylistStore::saveNow() {
    // Stopped first, so that a timeout still pending does not write the same list again.
    m_delay.stop();
    const QString file = path();
    QDir().mkpath(QFileInfo(file).path());
    const QStringList directives{CurrentDirective + QString::number(m_list->currentRow()),
                                 PositionDirective +
                                     QString::number(m_position ? m_position() : 0)};
    QString error;
    if (!PlaylistFile::write(file, m_list->entries(), &error, directives))
        std::fprintf(stderr, "jorvane: the playlist could not be saved to %s: %s\n",
                     qPrintable(QDir::toNativeSeparators(file)), qPrintable(error));
}

void PlaylistStore::setAside(const QString &reason) {
    const QString file = path();
    const QString aside = file + QStringLiteral(".damaged-") +
                          QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-HHmmss"));
    // If the rename fails, the damaged file stays where it is and the next restore meets it again.
    const bool moved = QFile::rename(file, aside);
    std::fprintf(
        stderr, "jorvane: the saved playlist %s cannot be read (%s); %s\n",
        qPrintable(QDir::toNativeSeparators(file)), qPrintable(reason),
        moved ? qPrintable(QStringLiteral("it was kept as ") + QDir::toNativeSeparators(aside))
              : "it was left where it is");
}
