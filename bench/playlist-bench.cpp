// Measures a large playlist: a folder of many MP3 files added as the Playlist Editor adds
// it, on the user-interface thread's event loop as the program runs it. Prints when the
// first entries and all names were in the list, when every length was read, the longest
// stall of the event loop meanwhile, the peak memory of the process, and how long saving
// and restoring the whole list take. Exits non-zero when a goal is missed.
//
// Usage: playlist-bench FOLDER   (the folder holds the files; bench/playlist-bench.sh
// makes it)
#include "playlist/FolderScan.h"
#include "playlist/Playlist.h"
#include "playlist/PlaylistFile.h"
#include "playlist/PlaylistStore.h"
#include "playlist/TrackInfoReader.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QTimer>
#include <cstdio>

namespace {
// The goals a large list must meet.
constexpr qint64 FirstEntriesGoalMs = 1000;
constexpr qint64 StallGoalMs = 50;
constexpr qint64 MemoryGoalKiB = 80 * 1024;
constexpr qint64 SaveRestoreGoalMs = 200;
// How often the stall watch looks at the clock.
constexpr int WatchIntervalMs = 5;

qint64 peakMemoryKiB() {
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').value(0).toLongLong();
    }
    return -1;
}
} // namespace

int main(int argc, char **argv) {
    QCoreApplication app(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: playlist-bench FOLDER\n");
        return 2;
    }
    QTemporaryDir home;
    qputenv("XDG_DATA_HOME", home.path().toUtf8());

    Playlist list;
    FolderScan scan;
    TrackInfoReader reader;
    QElapsedTimer clock;
    qint64 firstEntriesMs = -1;
    qint64 allNamesMs = -1;
    qint64 allLengthsMs = -1;
    int lengthsRead = 0;

    // The longest gap between two turns of the event loop.
    qint64 longestStallMs = 0;
    QElapsedTimer sinceLastTurn;
    QTimer watch;
    watch.setInterval(WatchIntervalMs);
    QObject::connect(&watch, &QTimer::timeout, [&] {
        longestStallMs = std::max(longestStallMs, sinceLastTurn.restart() - WatchIntervalMs);
    });

    QObject::connect(&scan, &FolderScan::found, [&](const QStringList &paths) {
        QList<PlaylistEntry> entries;
        for (const QString &path : paths) {
            PlaylistEntry entry;
            entry.path = path;
            entries << entry;
        }
        const int first = list.insert(list.size(), entries);
        for (int row = first; row < list.size(); ++row)
            reader.request(list.at(row).id, list.at(row).path);
        if (firstEntriesMs < 0)
            firstEntriesMs = clock.elapsed();
    });
    QObject::connect(&scan, &FolderScan::finished, [&] { allNamesMs = clock.elapsed(); });
    QObject::connect(&reader, &TrackInfoReader::read,
                     [&](const QList<TrackInfoReader::Info> &infos) {
                         for (const TrackInfoReader::Info &info : infos) {
                             const int row = list.rowOf(info.id);
                             if (row < 0)
                                 continue;
                             PlaylistEntry entry = list.at(row);
                             entry.title = info.title;
                             entry.artist = info.artist;
                             entry.lengthSeconds = info.lengthSeconds;
                             list.updateEntry(entry);
                         }
                         lengthsRead += int(infos.size());
                         if (allNamesMs >= 0 && lengthsRead >= list.size() && !reader.busy()) {
                             allLengthsMs = clock.elapsed();
                             app.quit();
                         }
                     });

    clock.start();
    sinceLastTurn.start();
    watch.start();
    scan.start(QString::fromLocal8Bit(argv[1]));
    app.exec();

    PlaylistStore store(&list, [] { return 0; });
    QElapsedTimer saving;
    saving.start();
    store.saveNow();
    const qint64 saveMs = saving.elapsed();
    Playlist restored;
    PlaylistStore again(&restored, [] { return 0; });
    QElapsedTimer restoring;
    restoring.start();
    again.restore();
    const qint64 restoreMs = restoring.elapsed();
    const qint64 memoryKiB = peakMemoryKiB();

    std::printf("entries                   %d\n", list.size());
    std::printf("first entries shown       %lld ms   (goal %lld ms)\n", firstEntriesMs,
                FirstEntriesGoalMs);
    std::printf("all names shown           %lld ms\n", allNamesMs);
    std::printf("all lengths read          %lld ms\n", allLengthsMs);
    std::printf("longest stall             %lld ms   (goal %lld ms)\n", longestStallMs,
                StallGoalMs);
    std::printf("peak memory               %lld KiB  (goal %lld KiB)\n", memoryKiB, MemoryGoalKiB);
    std::printf("save / restore            %lld / %lld ms  (goal %lld ms each)\n", saveMs,
                restoreMs, SaveRestoreGoalMs);
    const bool met = firstEntriesMs >= 0 && firstEntriesMs <= FirstEntriesGoalMs &&
                     longestStallMs <= StallGoalMs && memoryKiB <= MemoryGoalKiB &&
                     saveMs <= SaveRestoreGoalMs && restoreMs <= SaveRestoreGoalMs &&
                     restored.size() == list.size();
    std::printf("%s\n", met ? "all goals met" : "a goal was missed");
    return met ? 0 : 1;
}
