/*
 * Shows the Playlist as a table for a view and carries drag and drop both ways. It follows the
 * list's signals: aboutToInsert and the changed after it become an insertion of rows, any other
 * changed a full reset, and entryChanged and currentChanged repaint single rows. m_shownCurrent
 * remembers which row was last shown as current, so a change of current can repaint the old row as
 * well as the new one. Drags inside the list carry entry ids and are carried out by
 * Playlist::move; dropped local files are handed on through filesDropped.
 */
#include "playlist/PlaylistModel.h"

#include "playlist/Playlist.h"

#include <QDataStream>
#include <QFont>
#include <QIODevice>
#include <QMimeData>
#include <QUrl>
#include <utility>

namespace {
// Rows dragged inside the list travel as their ids, so that a drop finds them wherever
// the list has moved them meanwhile.
const QString RowsMimeType = QStringLiteral("application/x-jorvane-playlist-ids");
const QColor UnplayableColor(128, 128, 128);
constexpr int SecondsPerMinute = 60;
constexpr int SecondsPerHour = 3600;
} // namespace

PlaylistModel::PlaylistModel(Playlist *list, QObject *parent)
    : QAbstractTableModel(parent), m_list(list), m_shownCurrent(list->currentRow()) {
    // Rows that go in are told as such, so that a view of a long list does not lay all of
    // its rows out again for each batch that a folder or a list file adds.
    connect(list, &Playlist::aboutToInsert, this, [this](int first, int count) {
        beginInsertRows({}, first, first + count - 1);
        // The flag tells the next changed to end this insertion rather than reset the model.
        m_inserting = true;
    });
    connect(list, &Playlist::changed, this, [this] {
        // exchange reads and clears the flag in one step, so only the changed that follows
        // aboutToInsert ends the insertion.
        if (std::exchange(m_inserting, false)) {
            m_shownCurrent = m_list->currentRow();
            endInsertRows();
            return;
        }
        beginResetModel();
        m_shownCurrent = m_list->currentRow();
        endResetModel();
    });
    connect(list, &Playlist::entryChanged, this,
            [this](int row) { emit dataChanged(index(row, 0), index(row, ColumnCount - 1)); });
    connect(list, &Playlist::currentChanged, this, [this](int row) {
        // Both the old and the new row repaint, skipping -1 and rows past the end: a move from row
        // 3 to row 7 repaints rows 3 and 7.
        const int before = m_shownCurrent;
        m_shownCurrent = row;
        for (int changed : {before, row}) {
            if (changed >= 0 && changed < rowCount())
                emit dataChanged(index(changed, 0), index(changed, ColumnCount - 1));
        }
    });
}

int PlaylistModel::rowCount(const QModelIndex &parent) const {
    return parent.isValid() ? 0 : m_list->size();
}

int PlaylistModel::columnCount(const QModelIndex &parent) const {
    return parent.isValid() ? 0 : ColumnCount;
}

// Example: 3725 seconds gives 1:02:05 and 65 gives 1:05; a negative, unknown length gives empty
// text.
QString PlaylistModel::lengthText(int seconds) {
    if (seconds < 0)
        return {};
    const int hours = seconds / SecondsPerHour;
    const int minutes = seconds % SecondsPerHour / SecondsPerMinute;
    const QString rest =
        QStringLiteral("%1").arg(seconds % SecondsPerMinute, 2, 10, QLatin1Char('0'));
    if (hours > 0)
        return QStringLiteral("%1:%2:%3")
            .arg(hours)
            .arg(minutes, 2, 10, QLatin1Char('0'))
            .arg(rest);
    return QStringLiteral("%1:%2").arg(minutes).arg(rest);
}

QVariant PlaylistModel::data(const QModelIndex &index, int role) const {
    if (!index.isValid() || index.row() >= m_list->size())
        return {};
    const PlaylistEntry &entry = m_list->at(index.row());
    // The bold font and the playing colour follow the list's current row at the moment of the
    // call.
    const bool current = index.row() == m_list->currentRow();
    switch (role) {
    case Qt::DisplayRole:
        switch (index.column()) {
        case NumberColumn:
            return QString::number(index.row() + 1);
        case TitleColumn:
            return entry.displayTitle();
        case LengthColumn:
            return lengthText(entry.lengthSeconds);
        default:
            return {};
        }
    case Qt::ToolTipRole:
        return entry.path;
    case Qt::TextAlignmentRole:
        return index.column() == TitleColumn ? int(Qt::AlignLeft | Qt::AlignVCenter)
                                             : int(Qt::AlignRight | Qt::AlignVCenter);
    case Qt::FontRole:
        if (current) {
            QFont bold;
            bold.setBold(true);
            return bold;
        }
        return {};
    case Qt::ForegroundRole:
        // The unplayable grey wins over the playing colour, even on the current row.
        if (!entry.playable())
            return UnplayableColor;
        if (current)
            return m_playingColor;
        return {};
    default:
        return {};
    }
}

QVariant PlaylistModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return {};
    switch (section) {
    case NumberColumn:
        return QStringLiteral("#");
    case TitleColumn:
        return QStringLiteral("Title");
    case LengthColumn:
        return QStringLiteral("Length");
    default:
        return {};
    }
}

Qt::ItemFlags PlaylistModel::flags(const QModelIndex &index) const {
    // Every index takes drops, the invalid root too, so a drop below the last row works; only real
    // rows can be dragged.
    const Qt::ItemFlags base = QAbstractTableModel::flags(index) | Qt::ItemIsDropEnabled;
    return index.isValid() ? base | Qt::ItemIsDragEnabled : base;
}

Qt::DropActions PlaylistModel::supportedDropActions() const {
    return Qt::MoveAction | Qt::CopyAction;
}

QStringList PlaylistModel::mimeTypes() const {
    return {RowsMimeType, QStringLiteral("text/uri-list")};
}

QMimeData *PlaylistModel::mimeData(const QModelIndexList &indexes) const {
    // A selection spanning several columns gives each row's id once, in the selection's order.
    QList<quint64> ids;
    for (const QModelIndex &index : indexes) {
        const quint64 id = m_list->at(index.row()).id;
        if (!ids.contains(id))
            ids << id;
    }
    QByteArray bytes;
    QDataStream stream(&bytes, QIODevice::WriteOnly);
    stream << ids;
    auto *data = new QMimeData;
    data->setData(RowsMimeType, bytes);
    return data;
}

bool PlaylistModel::dropMimeData(const QMimeData *data, Qt::DropAction, int row, int,
                                 const QModelIndex &parent) {
    // A drop onto a row rather than a gap goes before that row, and a drop onto empty space goes
    // at the end.
    if (row < 0)
        row = parent.isValid() ? parent.row() : m_list->size();
    if (data->hasFormat(RowsMimeType)) {
        QList<quint64> ids;
        QDataStream stream(data->data(RowsMimeType));
        stream >> ids;
        QList<int> rows;
        // move counts its target in the list without the dragged rows, so those above the drop
        // point are subtracted. Example: rows 1 and 2 dropped at row 5 give before 2 and target 3,
        // just before the entry that was at row 5.
        int before = 0;
        for (quint64 id : ids) {
            const int at = m_list->rowOf(id);
            // Ids no longer in the list are skipped.
            if (at < 0)
                continue;
            rows << at;
            before += at < row ? 1 : 0;
        }
        m_list->move(rows, row - before);
        // The list has moved them itself: the view must not remove the dragged rows.
        return false;
    }
    QStringList paths;
    // Only local file addresses are taken; a drop with none of them is refused.
    for (const QUrl &url : data->urls()) {
        if (url.isLocalFile())
            paths << url.toLocalFile();
    }
    if (paths.isEmpty())
        return false;
    // The model adds nothing itself; whatever handles filesDropped does.
    emit filesDropped(paths, row);
    return true;
}
