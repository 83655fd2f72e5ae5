#include "playlist/TrackInfoFill.h"

#include "playlist/Playlist.h"

TrackInfoFill::TrackInfoFill(Playlist *list, QObject *parent) : QObject(parent), m_list(list) {
    connect(list, &Playlist::changed, this, &TrackInfoFill::requestNew);
    connect(&m_reader, &TrackInfoReader::read, this, &TrackInfoFill::take);
    requestNew();
}

// An entry whose file could not be found or was refused is not read.
void TrackInfoFill::requestNew() {
    for (const PlaylistEntry &entry : m_list->entries()) {
        if (entry.playable() && !m_asked.contains(entry.id)) {
            m_asked.insert(entry.id);
            m_reader.request(entry.id, entry.path);
        }
    }
}

void TrackInfoFill::take(const QList<TrackInfoReader::Info> &infos) {
    for (const TrackInfoReader::Info &info : infos) {
        const int row = m_list->rowOf(info.id);
        if (row < 0)
            continue;
        PlaylistEntry entry = m_list->at(row);
        if (info.unreadable) {
            entry.mark = PlaylistEntry::Mark::Unplayable;
        } else {
            // A title the list file gave stays when the tag has none.
            if (!info.title.isEmpty())
                entry.title = info.title;
            entry.artist = info.artist;
            entry.album = info.album;
            entry.trackNumber = info.trackNumber;
            entry.lengthSeconds = info.lengthSeconds;
        }
        m_list->updateEntry(entry);
    }
    emit filled(int(infos.size()));
}
