#pragma once

#include "playlist/TrackInfoReader.h"

#include <QObject>
#include <QSet>

class Playlist;

// Fills in the tags and lengths of the list's entries as they come in: every entry is
// asked for once, in the background, and what is read goes into the entry (a file with
// no MPEG audio in it is marked unplayable). The list is not owned and must outlive this.
// User-interface thread only.
class TrackInfoFill : public QObject {
    Q_OBJECT
public:
    explicit TrackInfoFill(Playlist *list, QObject *parent = nullptr);

    // Whether entries are still being read.
    bool busy() const { return m_reader.busy(); }

signals:
    // A batch of entries was filled in.
    void filled(int count);

private:
    void requestNew();
    void take(const QList<TrackInfoReader::Info> &infos);

    Playlist *m_list;
    TrackInfoReader m_reader;
    // The entries asked for already, by id.
    QSet<quint64> m_asked;
};
