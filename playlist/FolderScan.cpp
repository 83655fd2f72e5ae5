#include "playlist/FolderScan.h"

#include "playlist/NaturalOrder.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QMutex>
#include <QMutexLocker>
#include <QSet>
#include <algorithm>
#include <functional>

namespace {
// Walks one folder, its files and sub-folders taken together in natural order of their
// names, so that the files come out in natural order of their whole paths; `seen` holds
// the folders already walked.
void walk(const QString &folder, QSet<QString> &seen, const std::function<bool()> &stopped,
          const std::function<void(const QString &)> &take) {
    const QString canonical = QFileInfo(folder).canonicalFilePath();
    if (canonical.isEmpty() || seen.contains(canonical) || stopped())
        return;
    seen.insert(canonical);
    QFileInfoList items = QDir(folder).entryInfoList(QDir::Files | QDir::Dirs |
                                                     QDir::NoDotAndDotDot | QDir::Readable);
    std::sort(items.begin(), items.end(), [](const QFileInfo &a, const QFileInfo &b) {
        return NaturalOrder::less(a.fileName(), b.fileName());
    });
    for (const QFileInfo &item : items) {
        if (stopped())
            return;
        if (item.isDir())
            walk(item.absoluteFilePath(), seen, stopped, take);
        else if (item.isFile() &&
                 item.suffix().compare(QLatin1String("mp3"), Qt::CaseInsensitive) == 0)
            take(item.absoluteFilePath());
    }
}
} // namespace

struct FolderScan::Shared {
    std::atomic<bool> stop{false};
    QMutex mutex;
    QList<QStringList> batches;
    bool done = false;
};

FolderScan::FolderScan(QObject *parent) : QObject(parent) {
    m_poll.setInterval(PollIntervalMs);
    connect(&m_poll, &QTimer::timeout, this, &FolderScan::collect);
}

FolderScan::~FolderScan() {
    cancel();
}

void FolderScan::cancel() {
    m_poll.stop();
    if (m_shared)
        m_shared->stop = true;
    m_shared.reset();
}

// The walk runs on a thread of its own that shares only this record with the scan, so
// a scan destroyed meanwhile leaves the thread nothing to reach but the record.
void FolderScan::start(const QString &folder) {
    cancel();
    auto shared = std::make_shared<Shared>();
    m_shared = shared;
    std::thread([folder, shared] {
        QStringList batch;
        QSet<QString> seen;
        auto handOver = [&] {
            const QMutexLocker lock(&shared->mutex);
            shared->batches.append(batch);
            batch.clear();
        };
        walk(
            folder, seen, [&shared] { return shared->stop.load(); },
            [&](const QString &file) {
                batch << file;
                if (batch.size() >= BatchSize)
                    handOver();
            });
        handOver();
        const QMutexLocker lock(&shared->mutex);
        shared->done = true;
    }).detach();
    m_poll.start();
}

// Batches are handed over one at a time until a turn's share of time is used; the rest
// follow in the next turns, so the window keeps answering while thousands arrive.
void FolderScan::collect() {
    QElapsedTimer turn;
    turn.start();
    while (m_shared) {
        QStringList batch;
        bool done = false;
        {
            const QMutexLocker lock(&m_shared->mutex);
            if (!m_shared->batches.isEmpty())
                batch = m_shared->batches.takeFirst();
            done = m_shared->done && m_shared->batches.isEmpty();
        }
        if (!batch.isEmpty())
            emit found(batch);
        if (done && m_shared)
            break;
        if (batch.isEmpty()) {
            m_poll.start(PollIntervalMs);
            return;
        }
        if (turn.elapsed() >= TurnShareMs) {
            m_poll.start(0);
            return;
        }
    }
    if (m_shared) {
        m_poll.stop();
        m_shared.reset();
        emit finished();
    }
}
