/*
 * Builds the title a view shows for an entry, falling back from the tag's fields to the file's
 * name.
 */
#include "playlist/PlaylistEntry.h"

#include <QFileInfo>

QString PlaylistEntry::displayTitle() const {
    if (!artist.isEmpty() && !title.isEmpty())
        return artist + QStringLiteral(" \u2013 ") + title;
    if (!title.isEmpty())
        return title;
    return QFileInfo(path).fileName();
}
