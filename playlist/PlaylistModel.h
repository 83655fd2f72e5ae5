#pragma once

#include <QAbstractTableModel>
#include <QColor>

class Playlist;

// The playlist as a table for a view: number, title and length, the current track in
// bold and the playing colour, a track that cannot be played greyed. Dragging rows moves
// the tracks. It follows every change of the list. User-interface thread only.
class PlaylistModel : public QAbstractTableModel {
    Q_OBJECT
public:
    enum Column { NumberColumn, TitleColumn, LengthColumn, ColumnCount };

    PlaylistModel(Playlist *list, QObject *parent = nullptr);

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;
    Qt::DropActions supportedDropActions() const override;
    QStringList mimeTypes() const override;
    QMimeData *mimeData(const QModelIndexList &indexes) const override;
    bool dropMimeData(const QMimeData *data, Qt::DropAction action, int row, int column,
                      const QModelIndex &parent) override;

    void setPlayingColor(const QColor &color) { m_playingColor = color; }

    // "m:ss", or "h:mm:ss" from an hour on; empty while unknown.
    static QString lengthText(int seconds);

signals:
    // Files dropped from outside, to be inserted before row.
    void filesDropped(const QStringList &paths, int row);

private:
    Playlist *m_list;
    QColor m_playingColor = QColor(0, 0, 255);
    int m_shownCurrent;
    // Between the list's aboutToInsert and the changed that follows it.
    bool m_inserting = false;
};
