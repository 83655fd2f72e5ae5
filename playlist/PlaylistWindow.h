#pragma once

#include "platform/Form.h"
#include "playlist/Playlist.h"

#include <QPointer>
#include <QStringList>
#include <QTimer>
#include <functional>
#include <optional>

class PlaylistBuilder;
class PlaylistModel;
class QLabel;
class QLineEdit;
class QSortFilterProxyModel;
class QTableView;

// The Playlist Editor: the list as a table with the current track marked, a find box
// that filters as you type, and the ways to change the list — add files or a folder,
// remove (Delete), clear, undo (Ctrl+Z), drag rows or Alt+Up/Down, sort, reverse, open
// and save a list file — with the number of tracks and their whole length below. A
// double-click or Enter asks for a track to be played. Its place and size are kept in
// the settings store. It shows the list it is given and keeps no copy of its own.
// User-interface thread only.
class PlaylistWindow : public Form {
    Q_OBJECT
public:
    // Where the window asks for files and folders; tests replace them. An empty answer
    // means cancelled.
    struct Questions {
        std::function<QStringList(QWidget *parent)> filesToAdd;
        std::function<QString(QWidget *parent)> folderToAdd;
        std::function<QString(QWidget *parent)> listToOpen;
        std::function<QString(QWidget *parent)> listToSave;
    };

    // list and builder are not owned and must outlive the window; the builder puts what
    // the window adds into the list.
    PlaylistWindow(Playlist *list, PlaylistBuilder *builder, QObject *parent = nullptr);
    ~PlaylistWindow() override;

    void setQuestions(Questions questions) { m_questions = std::move(questions); }
    void setOwner(QWidget *owner) { m_owner = owner; }

    // The window's ways to change the list, as its buttons and keys call them.
    void addFiles();
    void addFolder();
    void addFolder(const QString &folder);
    void removeSelected();
    void openList();
    void saveList();
    void setFilter(const QString &text);
    // The rows of the list that are selected, in list order.
    QList<int> selectedRows() const;
    void selectRows(const QList<int> &rows);
    // "12 tracks, 48:10": what the line below the table says.
    QString totalsText() const;
    bool scanning() const;

    // How long the totals wait for more changes before they are summed again.
    static constexpr int TotalsDelayMs = 200;
    static constexpr int DefaultWidthTwips = 8100;
    static constexpr int DefaultHeightTwips = 5400;

signals:
    void playRequested(int row);
    // A file was read into the list or a list file opened that the user asked for; the
    // message is for a person.
    void problem(const QString &message);

protected:
    void createControls(FormWindow *window) override;
    void forgetControls() override;
    void onLoad() override;
    void onCloseRequest(bool &cancel) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void addPaths(const QStringList &paths, int row);
    void playRow(const QModelIndex &index);
    void moveSelected(int direction);
    void showTotals();
    void saveGeometry();
    void placeBesideOwner();
    int columnWidth(int column, const QString &widest) const;
    void fitNumberColumn();

    Playlist *m_list;
    Questions m_questions;
    QPointer<QWidget> m_owner;
    PlaylistBuilder *m_builder;

    PlaylistModel *m_model = nullptr;
    QSortFilterProxyModel *m_filter = nullptr;
    QTableView *m_table = nullptr;
    QLineEdit *m_find = nullptr;
    QLabel *m_totals = nullptr;
    QTimer m_totalsDue;
};
