#pragma once

#include "playlist/PlaylistEntry.h"

#include <QList>
#include <QObject>
#include <QStringList>
#include <QTimer>
#include <deque>

class FolderScan;
class Playlist;

// Puts into the list what a set of paths names, in the order given: a file becomes one
// entry, a folder every MP3 file under it (found by a FolderScan), and a playlist file
// (.m3u, .m3u8, .pls) the entries it lists (read on a pool thread, so that a list of a
// hundred thousand lines does not stop the window). A name that is none of these is
// kept with a mark, as a list file's entry would be. Requests are carried out one after
// another; the entries of one request stay together, in order, after the place it was
// given even while the list is edited meanwhile. The list is not owned and must outlive
// the builder. User-interface thread only.
class PlaylistBuilder : public QObject {
    Q_OBJECT
public:
    explicit PlaylistBuilder(Playlist *list, QObject *parent = nullptr);
    ~PlaylistBuilder() override;

    // Adds what paths name before row (the list's size appends) and returns the request's
    // number. Plain files are in the list before this returns; firstAdded for the request
    // then has been emitted already when one of them came first.
    quint64 add(const QStringList &paths, int row);
    // Drops every request not yet finished; nothing more of them is added.
    void cancel();
    bool busy() const { return !m_requests.empty(); }

    static bool isListFile(const QString &path);
    // The suffixes of the files it takes, MP3 files and list files, without their dots.
    static QStringList suffixes();

signals:
    // The first entry a request put into the list.
    void firstAdded(quint64 request, quint64 entryId);
    // Every path of the request was handled.
    void finished(quint64 request);
    // A playlist file could not be read; for a person.
    void problem(const QString &message);

private:
    struct Request {
        quint64 number = 0;
        QStringList paths;
        int next = 0;
        // Where the next entries go: after the entry added last, or at row before any.
        int row = 0;
        quint64 lastId = 0;
        bool reported = false;
    };

    void proceed();
    void insert(const QList<PlaylistEntry> &entries);
    void readListFile(const QString &path);
    void listFileRead(quint64 request, const QList<PlaylistEntry> &entries, const QString &error);
    void insertListEntries();
    void finishRequest();

    Playlist *m_list;
    FolderScan *m_scan;
    std::deque<Request> m_requests;
    quint64 m_lastRequest = 0;
    // Whether the front request waits for a folder scan or a list file read.
    bool m_waiting = false;
    // A list file's entries still to go in, and how many of them went in already.
    QList<PlaylistEntry> m_listEntries;
    qsizetype m_listEntriesDone = 0;
    QTimer m_nextListBatch;
};
