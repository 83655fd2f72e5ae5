#pragma once

#include <QList>
#include <QObject>
#include <QString>
#include <QThreadPool>
#include <QTimer>
#include <memory>

// Reads the tags and lengths of a list's files in the background, a few files at a time
// on threads of its own, and hands the results back to the user-interface thread in
// batches, so that a list of thousands fills in without a signal for each file.
// cancel() drops every request not yet answered: no result of an earlier request arrives
// after it. User-interface thread only, apart from the pool's own threads.
class TrackInfoReader : public QObject {
    Q_OBJECT
public:
    struct Info {
        quint64 id = 0;
        QString artist;
        QString title;
        QString album;
        int trackNumber = 0;
        int lengthSeconds = -1;
        // No MPEG audio could be read from the file.
        bool unreadable = false;
    };

    // How many files are read at once: enough to hide the disk's latency, few enough to
    // leave the player's decoding its core.
    static constexpr int Readers = 2;
    // How often gathered results are handed over.
    static constexpr int BatchIntervalMs = 100;

    explicit TrackInfoReader(QObject *parent = nullptr);
    ~TrackInfoReader() override;

    void request(quint64 id, const QString &path);
    void cancel();
    // Whether requests are still being read.
    bool busy() const;

signals:
    void read(const QList<TrackInfoReader::Info> &infos);

private:
    struct Shared;
    void deliver();

    std::shared_ptr<Shared> m_shared;
    QThreadPool m_pool;
    QTimer m_batch;
};
