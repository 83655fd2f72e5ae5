/*
 * Reads each requested file on the pool's threads and gathers the results in the shared block, and
 * a timer on the user-interface thread hands them over in batches. Every task carries the
 * generation that was current when it was queued. cancel() moves the generation on, so results of
 * older requests are dropped. The block is held by a shared pointer in each task as well as here.
 */
#include "playlist/TrackInfoReader.h"

#include "engine/Mp3Listing.h"

#include <QMutex>
#include <QMutexLocker>

struct TrackInfoReader::Shared {
    QMutex mutex;
    QList<Info> done;
    // Guarded by mutex.
    quint64 generation = 0;
    QAtomicInt pending{0};

    quint64 current() {
        const QMutexLocker lock(&mutex);
        return generation;
    }
};

TrackInfoReader::TrackInfoReader(QObject *parent)
    : QObject(parent), m_shared(std::make_shared<Shared>()) {
    m_pool.setMaxThreadCount(Readers);
    m_batch.setInterval(BatchIntervalMs);
    connect(&m_batch, &QTimer::timeout, this, &TrackInfoReader::deliver);
}

TrackInfoReader::~TrackInfoReader() {
    cancel();
    m_pool.waitForDone();
}

void TrackInfoReader::request(quint64 id, const QString &path) {
    const quint64 generation = m_shared->current();
    // Counted before the task is queued, so busy() is true at once; the task counts itself off on
    // every path, skipped or not.
    m_shared->pending.ref();
    std::shared_ptr<Shared> shared = m_shared;
    m_pool.start([shared, generation, id, path] {
        if (shared->current() == generation) {
            const Mp3Listing listing = Mp3Listing::read(path);
            Info info;
            info.id = id;
            info.artist = listing.tags.artist;
            info.title = listing.tags.title;
            info.album = listing.tags.album;
            info.trackNumber = listing.trackNumber;
            info.lengthSeconds = listing.lengthSeconds;
            info.unreadable = listing.lengthSeconds < 0;
            const QMutexLocker lock(&shared->mutex);
            // Checked again under the lock, because cancel() may have run while the file was being
            // read.
            if (shared->generation == generation)
                shared->done.append(info);
        }
        shared->pending.deref();
    });
    if (!m_batch.isActive())
        m_batch.start();
}

void TrackInfoReader::cancel() {
    // Requests still queued see the new generation and end at once.
    const QMutexLocker lock(&m_shared->mutex);
    ++m_shared->generation;
    m_shared->done.clear();
}

bool TrackInfoReader::busy() const {
    return m_shared->pending.loadAcquire() > 0;
}

void TrackInfoReader::deliver() {
    // Asked before taking the results, so that one added after the taking keeps the timer.
    const bool stillReading = busy();
    QList<Info> infos;
    {
        const QMutexLocker lock(&m_shared->mutex);
        infos.swap(m_shared->done);
    }
    // Stops only when nothing is being read and nothing was gathered; the next request starts the
    // timer again.
    if (!stillReading && infos.isEmpty()) {
        m_batch.stop();
        return;
    }
    if (!infos.isEmpty())
        emit read(infos);
}
