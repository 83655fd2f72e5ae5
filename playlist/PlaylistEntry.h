#pragma once

#include <QString>
#include <QtGlobal>

// One track of the list: a file, what its tag says once it has been read, and whether it
// could be played. An entry keeps its id for as long as it is in the list, whatever is
// moved, sorted or removed around it, so that a view or the media controls can name it.
struct PlaylistEntry {
    // Why an entry is skipped when the list plays on.
    enum class Mark { None, Missing, Unplayable, Refused };

    quint64 id = 0;
    // The file, absolute; as the list file wrote it when it could not be resolved.
    QString path;
    // The title a list file gave, or the tag's; empty until known.
    QString title;
    QString artist;
    QString album;
    int trackNumber = 0;
    // Whole seconds; negative while unknown.
    int lengthSeconds = -1;
    Mark mark = Mark::None;

    bool playable() const { return mark == Mark::None; }
    // "Artist – Title" from the tag, or the title alone, or the file's name.
    QString displayTitle() const;
};
