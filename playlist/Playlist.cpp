/*
 * Keeps the ordered list of entries, giving each a fresh id as it enters, and names the current
 * track by id so that moves, sorts and removals keep it. Row lookups go through an id-to-row map
 * that rowOf rebuilds whenever m_rowsKnown is false, and every change calls forgetRows before and
 * after itself. Removes and clears save a snapshot for undo. With shuffle on, a shuffled order of
 * ids that starts at the current track drives nextRow and previousRow, which skip unplayable
 * entries and wrap round only with repeat-all.
 */
#include "playlist/Playlist.h"

#include "playlist/NaturalOrder.h"

#include <QFileInfo>
#include <algorithm>

namespace {
// How many removes and clears can be taken back.
constexpr qsizetype UndoDepth = 20;

// An entry without a title sorts by its file name. Path and TrackNumber fall through to the path,
// and sort() compares track numbers itself.
QString sortText(const PlaylistEntry &entry, Playlist::SortKey key) {
    switch (key) {
    case Playlist::SortKey::Title:
        return entry.title.isEmpty() ? QFileInfo(entry.path).fileName() : entry.title;
    case Playlist::SortKey::Artist:
        return entry.artist;
    case Playlist::SortKey::Album:
        return entry.album;
    case Playlist::SortKey::Path:
    case Playlist::SortKey::TrackNumber:
        break;
    }
    return entry.path;
}
} // namespace

Playlist::Playlist(QObject *parent) : QObject(parent) {}

// Id 0 is no entry. The map is built in one pass over the entries and then answers each lookup by
// hash until the list changes again.
int Playlist::rowOf(quint64 id) const {
    if (id == 0)
        return -1;
    if (!m_rowsKnown) {
        m_rowById.clear();
        m_rowById.reserve(m_entries.size());
        for (int row = 0; row < size(); ++row)
            m_rowById.insert(m_entries[row].id, row);
        m_rowsKnown = true;
    }
    return m_rowById.value(id, -1);
}

int Playlist::currentRow() const {
    return rowOf(m_currentId);
}

// A row out of range clears the current track to id 0.
void Playlist::setCurrentRow(int row) {
    setCurrentId(row >= 0 && row < size() ? m_entries[row].id : 0);
}

void Playlist::setCurrentId(quint64 id) {
    if (id == m_currentId)
        return;
    m_currentId = id;
    // A track chosen by hand starts a new round of the shuffle from itself.
    if (m_shuffle)
        reshuffle();
    emit currentChanged(currentRow());
}

// Every entry gets a new id, so the ids of the old list no longer find rows. The undo history is
// dropped because its snapshots hold the old entries. The first entry becomes current.
void Playlist::replace(const QList<PlaylistEntry> &entries) {
    forgetRows();
    m_entries.clear();
    m_undo.clear();
    for (PlaylistEntry entry : entries) {
        entry.id = newId();
        m_entries.append(entry);
    }
    m_currentId = m_entries.isEmpty() ? 0 : m_entries.first().id;
    if (m_shuffle)
        reshuffle();
    forgetRows();
    emit changed();
    emit currentChanged(currentRow());
}

// Returns the row actually used after clamping: row 99 in a list of 5 inserts at 5.
int Playlist::insert(int row, const QList<PlaylistEntry> &entries) {
    forgetRows();
    row = std::clamp(row, 0, size());
    if (!entries.isEmpty())
        emit aboutToInsert(row, int(entries.size()));
    int at = row;
    for (PlaylistEntry entry : entries) {
        entry.id = newId();
        m_entries.insert(at++, entry);
        if (m_shuffle) {
            // A new track goes somewhere in what is still to come of this round.
            const int current = int(m_shuffleOrder.indexOf(m_currentId));
            const int first = current + 1;
            const int place =
                first + int(m_random.bounded(quint32(m_shuffleOrder.size() - first + 1)));
            m_shuffleOrder.insert(place, entry.id);
        }
    }
    // With no current track, the first of the inserted entries becomes current.
    const bool firstCurrent = m_currentId == 0 && !m_entries.isEmpty();
    if (firstCurrent) {
        m_currentId = m_entries[row].id;
        if (m_shuffle)
            reshuffle();
    }
    forgetRows();
    emit changed();
    if (firstCurrent)
        emit currentChanged(currentRow());
    return row;
}

// Only the newest UndoDepth snapshots are kept, and the oldest is dropped first.
void Playlist::pushUndo() {
    m_undo.append({m_entries, m_currentId});
    if (m_undo.size() > UndoDepth)
        m_undo.removeFirst();
}

// Rows are sorted, duplicates merged and out-of-range rows dropped. When no valid row remains,
// nothing is saved for undo and no signal is sent.
void Playlist::remove(QList<int> rows) {
    forgetRows();
    std::sort(rows.begin(), rows.end());
    rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
    rows.removeIf([this](int row) { return row < 0 || row >= size(); });
    if (rows.isEmpty())
        return;
    pushUndo();
    const int current = currentRow();
    const bool currentGoes = std::binary_search(rows.cbegin(), rows.cend(), current);
    // When the current track goes, the nearest surviving row below it becomes current. With none
    // below, successor stays 0 and the list is left without a current track.
    quint64 successor = 0;
    if (currentGoes) {
        for (int row = current + 1; row < size(); ++row) {
            if (!std::binary_search(rows.cbegin(), rows.cend(), row)) {
                successor = m_entries[row].id;
                break;
            }
        }
    }
    // Removing from the highest row down keeps the lower row numbers valid.
    for (auto it = rows.crbegin(); it != rows.crend(); ++it) {
        m_shuffleOrder.removeOne(m_entries[*it].id);
        m_entries.removeAt(*it);
    }
    forgetRows();
    emit changed();
    if (currentGoes) {
        m_currentId = successor;
        emit currentChanged(currentRow());
    }
}

void Playlist::clear() {
    forgetRows();
    if (m_entries.isEmpty())
        return;
    // An empty list saves no snapshot.
    pushUndo();
    m_entries.clear();
    m_shuffleOrder.clear();
    m_currentId = 0;
    forgetRows();
    emit changed();
    emit currentChanged(-1);
}

// Returns false when there is nothing to undo. The shuffle order is rebuilt because the restored
// entries may differ from the ones it held.
bool Playlist::undo() {
    forgetRows();
    if (m_undo.isEmpty())
        return false;
    const Snapshot snapshot = m_undo.takeLast();
    m_entries = snapshot.entries;
    m_currentId = snapshot.currentId;
    if (m_shuffle)
        reshuffle();
    forgetRows();
    emit changed();
    emit currentChanged(currentRow());
    return true;
}

// The moved rows keep their order and land together from `to`, counted in the list without them:
// moving rows 0 and 1 of 5 to 3 puts them at 3 and 4. Returns their new rows.
QList<int> Playlist::move(QList<int> rows, int to) {
    forgetRows();
    std::sort(rows.begin(), rows.end());
    rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
    rows.removeIf([this](int row) { return row < 0 || row >= size(); });
    if (rows.isEmpty())
        return {};
    QList<PlaylistEntry> moving;
    for (auto it = rows.crbegin(); it != rows.crend(); ++it)
        moving.prepend(m_entries.takeAt(*it));
    to = std::clamp(to, 0, size());
    QList<int> placed;
    for (int i = 0; i < moving.size(); ++i) {
        m_entries.insert(to + i, moving[i]);
        placed.append(to + i);
    }
    forgetRows();
    emit changed();
    emit currentChanged(currentRow());
    return placed;
}

QList<int> Playlist::moveUp(QList<int> rows) {
    forgetRows();
    std::sort(rows.begin(), rows.end());
    // If any row is already at the top or out of range, nothing moves. Going upward in ascending
    // order makes adjacent rows such as 2 and 3 move up together to 1 and 2.
    if (rows.isEmpty() || rows.first() <= 0 || rows.last() >= size())
        return rows;
    for (int &row : rows) {
        m_entries.swapItemsAt(row - 1, row);
        --row;
    }
    forgetRows();
    emit changed();
    emit currentChanged(currentRow());
    return rows;
}

QList<int> Playlist::moveDown(QList<int> rows) {
    forgetRows();
    // Working from the bottom row lets adjacent rows move down as a block. The result is sorted
    // ascending again before it is returned.
    std::sort(rows.begin(), rows.end(), std::greater<>());
    if (rows.isEmpty() || rows.first() >= size() - 1 || rows.last() < 0)
        return rows;
    for (int &row : rows) {
        m_entries.swapItemsAt(row, row + 1);
        ++row;
    }
    std::sort(rows.begin(), rows.end());
    forgetRows();
    emit changed();
    emit currentChanged(currentRow());
    return rows;
}

void Playlist::sort(SortKey key) {
    forgetRows();
    // The stable sort keeps the earlier order among equal keys, so sorting by artist after sorting
    // by title leaves the titles in order within each artist. Ids do not change, so the current
    // track stays current at its new row.
    std::stable_sort(m_entries.begin(), m_entries.end(),
                     [key](const PlaylistEntry &a, const PlaylistEntry &b) {
                         if (key == SortKey::TrackNumber)
                             return a.trackNumber < b.trackNumber;
                         return NaturalOrder::less(sortText(a, key), sortText(b, key));
                     });
    forgetRows();
    emit changed();
    emit currentChanged(currentRow());
}

void Playlist::reverse() {
    forgetRows();
    std::reverse(m_entries.begin(), m_entries.end());
    forgetRows();
    emit changed();
    emit currentChanged(currentRow());
}

void Playlist::updateEntry(const PlaylistEntry &entry) {
    // The entry is found by its id, and an id no longer in the list is ignored.
    const int row = rowOf(entry.id);
    if (row < 0)
        return;
    m_entries[row] = entry;
    emit entryChanged(row);
}

void Playlist::setMark(quint64 id, PlaylistEntry::Mark mark) {
    const int row = rowOf(id);
    if (row < 0 || m_entries[row].mark == mark)
        return;
    m_entries[row].mark = mark;
    emit entryChanged(row);
}

void Playlist::setRepeatAll(bool on) {
    if (on == m_repeatAll)
        return;
    m_repeatAll = on;
    emit modesChanged();
}

void Playlist::setShuffle(bool on) {
    if (on == m_shuffle)
        return;
    m_shuffle = on;
    // With shuffle off, the order is dropped and nextRow and previousRow walk the rows instead.
    if (on)
        reshuffle();
    else
        m_shuffleOrder.clear();
    emit modesChanged();
}

// The other entries are shuffled, and the current one is put first if it is still in the list, so
// a round starts at the current track.
void Playlist::reshuffle() {
    m_shuffleOrder.clear();
    for (const PlaylistEntry &entry : m_entries) {
        if (entry.id != m_currentId)
            m_shuffleOrder.append(entry.id);
    }
    std::shuffle(m_shuffleOrder.begin(), m_shuffleOrder.end(), m_random);
    if (m_currentId != 0 && rowOf(m_currentId) >= 0)
        m_shuffleOrder.prepend(m_currentId);
}

// The first playable row from `from` on in the direction, wrapping round with
// repeat-all (so that a list of one playable track plays it again).
int Playlist::playableStep(int from, int direction) const {
    const int count = size();
    // Each row is tried once at most. With repeat-all the row wraps round: stepping 1 from row 4
    // of 5 gives 5, which becomes 0, and stepping back from 0 gives -1, which becomes 4.
    for (int step = 1; step <= count; ++step) {
        int row = from + direction * step;
        if (row < 0 || row >= count) {
            if (!m_repeatAll)
                return -1;
            row = ((row % count) + count) % count;
        }
        if (m_entries[row].playable())
            return row;
    }
    return -1;
}

int Playlist::shuffledStep(int direction) const {
    const int count = int(m_shuffleOrder.size());
    const int from = int(m_shuffleOrder.indexOf(m_currentId));
    for (int step = 1; step <= count; ++step) {
        int place = from + direction * step;
        // When the current id is not in the order, from is -1 and going back starts at the last
        // place: step 1 gives count - 1.
        if (from < 0 && direction < 0)
            place = count + from + 1 - step;
        if (place < 0 || place >= count) {
            if (!m_repeatAll)
                return -1;
            place = ((place % count) + count) % count;
        }
        // Ids no longer in the list give -1 and are passed over like unplayable rows.
        const int row = rowOf(m_shuffleOrder[place]);
        if (row >= 0 && m_entries[row].playable())
            return row;
    }
    return -1;
}

int Playlist::nextRow() const {
    if (m_entries.isEmpty())
        return -1;
    if (m_shuffle)
        return shuffledStep(1);
    return playableStep(currentRow(), 1);
}

int Playlist::previousRow() const {
    if (m_entries.isEmpty())
        return -1;
    if (m_shuffle)
        return shuffledStep(-1);
    const int current = currentRow();
    // With no current track, going back starts past the end, so the last playable row is found
    // first.
    return playableStep(current < 0 ? size() : current, -1);
}

// Unlike setCurrentId, this does not reshuffle, so the shuffle round goes on.
bool Playlist::advance() {
    const int row = nextRow();
    if (row < 0)
        return false;
    m_currentId = m_entries[row].id;
    emit currentChanged(row);
    return true;
}

bool Playlist::goBack() {
    const int row = previousRow();
    if (row < 0)
        return false;
    m_currentId = m_entries[row].id;
    emit currentChanged(row);
    return true;
}
