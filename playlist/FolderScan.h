#pragma once

#include <QObject>
#include <QString>
#include <QStringList>
#include <QTimer>
#include <atomic>
#include <memory>
#include <thread>

// Finds the MP3 files under a folder on a thread of its own: every sub-folder, `.mp3` in
// any case, each folder reached once however many links lead to it (so a link that loops
// back ends there), in natural order of their paths. The
// files are handed to the user-interface thread in batches as they are found, so that
// the first names show at once, then finished() follows. Destroying or cancelling the
// scan stops it without waiting for the disk; no batch arrives after that.
// User-interface thread only.
class FolderScan : public QObject {
    Q_OBJECT
public:
    // How many files make a batch: enough that ten thousand files take a few hundred
    // hand-overs, few enough that the first names show at once.
    static constexpr int BatchSize = 256;

    // How often found files are handed over while the walk runs.
    static constexpr int PollIntervalMs = 50;
    // How long one turn of the event loop may spend handing batches over.
    static constexpr int TurnShareMs = 15;

    explicit FolderScan(QObject *parent = nullptr);
    ~FolderScan() override;

    void start(const QString &folder);
    void cancel();
    bool isScanning() const { return m_shared != nullptr; }

signals:
    void found(const QStringList &paths);
    void finished();

private:
    struct Shared;
    void collect();

    std::shared_ptr<Shared> m_shared;
    QTimer m_poll;
};
