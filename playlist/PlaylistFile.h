#pragma once

#include "playlist/PlaylistEntry.h"

#include <QList>
#include <QString>
#include <QStringList>

// Playlist files: M3U and M3U8 (with #EXTINF length and title) read and written, PLS
// version 2 read. Reading takes lists written on other systems: backslashes, drive
// letters (kept as written and marked missing when no such file is found here), file://
// addresses, a UTF-8 byte-order mark, and Latin-1 text in a .m3u. A relative entry is
// resolved against the list's folder. An entry that names a folder, a pipe, a device,
// another kind of address or the list itself is kept with the Refused mark; one that
// names no existing file with the Missing mark. Nothing is opened but the list itself,
// so a pipe named in a list cannot block. Any thread.
namespace PlaylistFile {

struct ReadResult {
    QList<PlaylistEntry> entries;
    // Comment lines of an M3U list other than #EXTM3U and #EXTINF, as written.
    QStringList directives;
    // Whether an M3U list began with #EXTM3U.
    bool extended = false;
    // Why the list could not be read, for a person; empty when it was.
    QString error;
};

// The kind follows the name's suffix (.pls, otherwise M3U).
ReadResult read(const QString &path);

// Writes an M3U8 list atomically: a file under the list's folder is written relative to
// it, any other absolute. Returns false with a reason in error when it could not.
// directives are written as they are after the #EXTM3U line; each must begin with '#'.
bool write(const QString &path, const QList<PlaylistEntry> &entries, QString *error = nullptr,
           const QStringList &directives = {});

// What an entry's text names, as read resolves it against the list's folder.
PlaylistEntry entryFor(const QString &text, const QString &listPath);

} // namespace PlaylistFile
