#pragma once

#include "playlist/PlaylistEntry.h"

#include <QHash>
#include <QList>
#include <QObject>
#include <QRandomGenerator>

// The list of tracks the player plays in turn: their order, the current track, and the
// repeat-all and shuffle modes. It decides which track comes next or before, skipping
// the ones marked as missing or unplayable, and keeps the order shuffle plays in: every
// track once, in random order, before any comes again. Removing and clearing can be
// undone. Rows are indexes into the list as it stands; ids stay with their entries.
// User-interface thread only.
class Playlist : public QObject {
    Q_OBJECT
public:
    enum class SortKey { Title, Artist, Album, TrackNumber, Path };

    explicit Playlist(QObject *parent = nullptr);

    int size() const { return int(m_entries.size()); }
    bool isEmpty() const { return m_entries.isEmpty(); }
    const PlaylistEntry &at(int row) const { return m_entries.at(row); }
    const QList<PlaylistEntry> &entries() const { return m_entries; }
    // The row of the entry with this id, or -1.
    int rowOf(quint64 id) const;

    // The current track's row, or -1 when there is none.
    int currentRow() const;
    void setCurrentRow(int row);

    // The list becomes these files (or entries), the first of them current. Undo is
    // forgotten.
    void replace(const QList<PlaylistEntry> &entries);
    // Inserts before row (size() appends); returns the first inserted row. The current
    // track stays current.
    int insert(int row, const QList<PlaylistEntry> &entries);
    // Removes these rows; the current track, if removed, gives way to the next one left.
    void remove(QList<int> rows);
    void clear();
    // Takes back the last remove or clear. Returns false when there is nothing to undo.
    bool undo();
    bool canUndo() const { return !m_undo.isEmpty(); }

    // Moves the rows, in their order, so that the first of them lands at row to (counted
    // in the list without them); returns their new rows.
    QList<int> move(QList<int> rows, int to);
    // One place up or down for each of the rows, as long as the first or last one can go.
    QList<int> moveUp(QList<int> rows);
    QList<int> moveDown(QList<int> rows);
    // Stable: entries that compare equal keep their order.
    void sort(SortKey key);
    void reverse();

    // What a tag reader or a failed open found out about an entry; an id no longer in
    // the list is ignored.
    void updateEntry(const PlaylistEntry &entry);
    void setMark(quint64 id, PlaylistEntry::Mark mark);

    bool repeatAll() const { return m_repeatAll; }
    void setRepeatAll(bool on);
    bool shuffle() const { return m_shuffle; }
    void setShuffle(bool on);
    // Tests fix the shuffle's order.
    void setShuffleSeed(quint32 seed) { m_random.seed(seed); }

    // The row that plays after or before the current one, or -1: after the last (or
    // before the first) without repeat-all, or when nothing is playable.
    int nextRow() const;
    int previousRow() const;
    // Makes the next or previous row current; false, and nothing changes, when there is
    // none.
    bool advance();
    bool goBack();

signals:
    // count entries are about to go in before row first; changed() follows once they are
    // in, before any other signal.
    void aboutToInsert(int first, int count);
    // The entries or their order changed; rows may mean other entries now.
    void changed();
    // One entry's facts changed in place.
    void entryChanged(int row);
    void currentChanged(int row);
    void modesChanged();

private:
    struct Snapshot {
        QList<PlaylistEntry> entries;
        quint64 currentId;
    };

    quint64 newId() { return ++m_lastId; }
    // The order changed: rows must be looked up afresh.
    void forgetRows() { m_rowsKnown = false; }
    void setCurrentId(quint64 id);
    // The shuffle's order made afresh, starting with the current track.
    void reshuffle();
    int playableStep(int from, int direction) const;
    int shuffledStep(int direction) const;
    void pushUndo();

    QList<PlaylistEntry> m_entries;
    // Rows by id, made afresh on the first look-up after the order changed.
    mutable QHash<quint64, int> m_rowById;
    mutable bool m_rowsKnown = false;
    quint64 m_currentId = 0;
    quint64 m_lastId = 0;
    bool m_repeatAll = false;
    bool m_shuffle = false;
    // The ids in the order shuffle plays them; the current track is among them.
    QList<quint64> m_shuffleOrder;
    QRandomGenerator m_random{QRandomGenerator::securelySeeded()};
    QList<Snapshot> m_undo;
};
