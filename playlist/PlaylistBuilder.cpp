/*
 * Turns requests of paths into playlist entries, one request at a time from the front of a queue.
 * proceed walks the front request's paths, inserting runs of plain files at once and stopping at a
 * folder or list file, which it hands to the FolderScan or to a pool-thread read; m_waiting then
 * holds the queue until the scan finishes or listFileRead comes back. Every batch goes in through
 * insert, which places it after the entry the request added last, found again by id, so edits to
 * the list in between do not split the request. A list file's entries go in as timed batches,
 * resumed by a zero-interval timer.
 */
#include "playlist/PlaylistBuilder.h"

#include "playlist/FolderScan.h"
#include "playlist/Playlist.h"
#include "playlist/PlaylistFile.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QPointer>
#include <QThreadPool>

#include <algorithm>

PlaylistBuilder::PlaylistBuilder(Playlist *list, QObject *parent)
    : QObject(parent), m_list(list), m_scan(new FolderScan(this)) {
    // Each batch a scan finds becomes bare entries holding only a path, and goes into the front
    // request like any other batch.
    connect(m_scan, &FolderScan::found, this, [this](const QStringList &paths) {
        QList<PlaylistEntry> entries;
        entries.reserve(paths.size());
        for (const QString &path : paths) {
            PlaylistEntry entry;
            entry.path = path;
            entries << entry;
        }
        insert(entries);
    });
    // Single-shot with no interval, the timer resumes insertListEntries on a later event-loop
    // turn, after the events waiting meanwhile have been handled.
    m_nextListBatch.setSingleShot(true);
    m_nextListBatch.setInterval(0);
    connect(&m_nextListBatch, &QTimer::timeout, this, &PlaylistBuilder::insertListEntries);
    // A finished scan releases the front request, so proceed can go on with its remaining paths.
    connect(m_scan, &FolderScan::finished, this, [this] {
        m_waiting = false;
        proceed();
    });
}

PlaylistBuilder::~PlaylistBuilder() = default;

bool PlaylistBuilder::isListFile(const QString &path) {
    const QString suffix = QFileInfo(path).suffix().toLower();
    return suffix == QLatin1String("m3u") || suffix == QLatin1String("m3u8") ||
           suffix == QLatin1String("pls");
}

QStringList PlaylistBuilder::suffixes() {
    return {QStringLiteral("mp3"), QStringLiteral("m3u"), QStringLiteral("m3u8"),
            QStringLiteral("pls")};
}

quint64 PlaylistBuilder::add(const QStringList &paths, int row) {
    Request request;
    request.number = ++m_lastRequest;
    request.paths = paths;
    request.row = row;
    m_requests.push_back(request);
    // Only the first queued request starts work here; later ones wait until finishRequest pops the
    // ones ahead and proceed's loop reaches them.
    if (m_requests.size() == 1)
        proceed();
    return request.number;
}

void PlaylistBuilder::cancel() {
    m_scan->cancel();
    m_nextListBatch.stop();
    // With the pending entries cleared, a queued batch finds nothing to insert; a list read still
    // in flight is dropped in listFileRead because the queue no longer holds its number.
    m_listEntries.clear();
    m_requests.clear();
    m_waiting = false;
}

// Plain files go in at once, in runs; a folder or a list file waits for its result.
void PlaylistBuilder::proceed() {
    // Runs until the queue is empty or the front request waits; a run of no files makes insert
    // return without touching the list.
    while (!m_requests.empty() && !m_waiting) {
        Request &request = m_requests.front();
        QList<PlaylistEntry> files;
        while (request.next < request.paths.size()) {
            const QString path = request.paths.at(request.next);
            const QFileInfo info(path);
            // A list-file name counts only when it exists as a file; otherwise it goes through
            // entryFor like any plain path and gets its mark there.
            if (info.isDir() || (isListFile(path) && info.isFile()))
                break;
            files << PlaylistFile::entryFor(path, QString());
            ++request.next;
        }
        insert(files);
        if (request.next == request.paths.size()) {
            finishRequest();
            continue;
        }
        // next moves past the path before the wait begins, so proceed resumes with the path after
        // it.
        const QString path = request.paths.at(request.next++);
        m_waiting = true;
        if (QFileInfo(path).isDir())
            m_scan->start(path);
        else
            readListFile(path);
    }
}

void PlaylistBuilder::insert(const QList<PlaylistEntry> &entries) {
    if (entries.isEmpty() || m_requests.empty())
        return;
    Request &request = m_requests.front();
    // If the entry added last was removed meanwhile, rowOf gives -1 and the batch goes at the
    // request's row, clamped to the list: row 10 in a list of 4 entries inserts at row 4.
    const int after = request.lastId ? m_list->rowOf(request.lastId) : -1;
    const int row = after >= 0 ? after + 1 : std::clamp(request.row, 0, m_list->size());
    const int first = m_list->insert(row, entries);
    const int last = first + int(entries.size()) - 1;
    request.lastId = m_list->at(last).id;
    // firstAdded fires once per request, naming the first entry of its first non-empty batch.
    if (!request.reported) {
        request.reported = true;
        emit firstAdded(request.number, m_list->at(first).id);
    }
}

// The read runs on a pool thread; its result comes back as a queued call, which a
// builder destroyed or cancelled meanwhile never sees.
void PlaylistBuilder::readListFile(const QString &path) {
    // The request's number travels with the read, so a result for a cancelled or finished request
    // is recognised and dropped.
    const quint64 number = m_requests.front().number;
    QPointer<PlaylistBuilder> self(this);
    QThreadPool::globalInstance()->start([self, number, path] {
        const PlaylistFile::ReadResult result = PlaylistFile::read(path);
        QMetaObject::invokeMethod(
            QCoreApplication::instance(),
            [self, number, entries = result.entries, error = result.error] {
                if (self)
                    self->listFileRead(number, entries, error);
            },
            Qt::QueuedConnection);
    });
}

void PlaylistBuilder::listFileRead(quint64 request, const QList<PlaylistEntry> &entries,
                                   const QString &error) {
    if (m_requests.empty() || m_requests.front().number != request)
        return;
    if (!error.isEmpty())
        emit problem(error);
    // Any error is reported first; entries the read still returned are inserted anyway.
    m_listEntries = entries;
    m_listEntriesDone = 0;
    insertListEntries();
}

// A long list goes in a share of each turn at a time, as a folder's files do, so that the
// window keeps answering while a hundred thousand entries go in.
void PlaylistBuilder::insertListEntries() {
    // Each turn inserts batches until TurnShareMs has passed, so at least one batch goes in per
    // turn before yielding to the timer.
    QElapsedTimer turn;
    turn.start();
    while (m_listEntriesDone < m_listEntries.size()) {
        const qsizetype count =
            std::min<qsizetype>(FolderScan::BatchSize, m_listEntries.size() - m_listEntriesDone);
        insert(m_listEntries.mid(m_listEntriesDone, count));
        m_listEntriesDone += count;
        if (turn.elapsed() >= FolderScan::TurnShareMs && m_listEntriesDone < m_listEntries.size()) {
            m_nextListBatch.start();
            return;
        }
    }
    // Only after the last batch is the front request released for proceed to continue.
    m_listEntries.clear();
    m_waiting = false;
    proceed();
}

void PlaylistBuilder::finishRequest() {
    const quint64 number = m_requests.front().number;
    // Popped before finished is emitted, so busy already leaves this request out for any slot.
    m_requests.pop_front();
    emit finished(number);
}
