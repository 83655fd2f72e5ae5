// Measures a large playlist: a folder of many MP3 files added as the Playlist Editor adds
// it (its Add Folder, through the PlaylistBuilder, with the tags and lengths read by a
// TrackInfoFill and the window shown and drawing the list), on the user-interface
// thread's event loop as the program runs it. Prints when the first entries, all names
// and all lengths were in the list, the longest stall of the event loop meanwhile, the
// peak memory of the process, and how long saving and restoring the whole list take. Then
// opens a list file of a hundred thousand lines as the editor's Open... does, and prints
// when it was in and the longest stall meanwhile.
// Exits non-zero when a goal is missed.
//
// Usage: playlist-bench FOLDER   (the folder holds the files; bench/playlist-bench.sh
// makes it and runs this under a virtual display or Qt's offscreen platform)
#include "playlist/Playlist.h"
#include "playlist/PlaylistBuilder.h"
#include "playlist/PlaylistStore.h"
#include "playlist/PlaylistWindow.h"
#include "playlist/TrackInfoFill.h"

#include <QApplication>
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
// How long the window has to show and draw itself before the folder is added.
constexpr int FirstDrawMs = 500;
// A list file as long as users' largest.
constexpr int LongListLines = 100000;
// A run that has not read every length by then has hung; it fails rather than waits.
constexpr int GiveUpMs = 120000;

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

bool allLengthsKnown(const Playlist &list) {
    for (const PlaylistEntry &entry : list.entries()) {
        if (entry.playable() && entry.lengthSeconds < 0)
            return false;
    }
    return true;
}
} // namespace

int main(int argc, char **argv) {
    // The settings store and the kept list go to a folder of the run's own.
    QTemporaryDir home;
    qputenv("XDG_DATA_HOME", home.filePath(QStringLiteral("data")).toUtf8());
    qputenv("XDG_CONFIG_HOME", home.filePath(QStringLiteral("config")).toUtf8());
    QApplication app(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: playlist-bench FOLDER\n");
        return 2;
    }

    Playlist list;
    PlaylistBuilder builder(&list);
    TrackInfoFill fill(&list);
    PlaylistWindow window(&list, &builder);
    window.Show();

    QElapsedTimer clock;
    qint64 firstEntriesMs = -1;
    qint64 allNamesMs = -1;
    qint64 allLengthsMs = -1;

    // The longest gap between two turns of the event loop.
    qint64 longestStallMs = 0;
    QElapsedTimer sinceLastTurn;
    QTimer watch;
    watch.setInterval(WatchIntervalMs);
    QObject::connect(&watch, &QTimer::timeout, [&] {
        longestStallMs = std::max(longestStallMs, sinceLastTurn.restart() - WatchIntervalMs);
    });

    const auto finishWhenRead = [&] {
        if (allNamesMs >= 0 && allLengthsMs < 0 && !fill.busy() && allLengthsKnown(list)) {
            allLengthsMs = clock.elapsed();
            app.quit();
        }
    };
    QObject::connect(&builder, &PlaylistBuilder::firstAdded, [&] {
        if (firstEntriesMs < 0)
            firstEntriesMs = clock.elapsed();
    });
    const QMetaObject::Connection namesIn =
        QObject::connect(&builder, &PlaylistBuilder::finished, [&] {
            allNamesMs = clock.elapsed();
            finishWhenRead();
        });
    QObject::connect(&fill, &TrackInfoFill::filled, finishWhenRead);
    QTimer::singleShot(GiveUpMs, &app, &QApplication::quit);

    // The window is up and drawn before the clock starts: its first drawing, which loads
    // the fonts, is not the list's.
    QTimer::singleShot(FirstDrawMs, [&] {
        clock.start();
        sinceLastTurn.start();
        watch.start();
        window.addFolder(QString::fromLocal8Bit(argv[1]));
    });
    app.exec();
    watch.stop();
    QObject::disconnect(namesIn);
    const qint64 folderStallMs = longestStallMs;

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
    const int folderEntries = list.size();

    // A list file of a hundred thousand lines, the folder's files over and over, opened as
    // the editor's Open... opens it: read in the background, put in a share of each turn.
    const QString longList = home.filePath(QStringLiteral("long.m3u8"));
    {
        QFile file(longList);
        if (!file.open(QIODevice::WriteOnly))
            return 2;
        file.write("#EXTM3U\n");
        for (int line = 0; line < LongListLines; ++line)
            file.write(list.at(line % list.size()).path.toUtf8() + '\n');
    }
    PlaylistWindow::Questions questions;
    questions.listToOpen = [&longList](QWidget *) {
        return longList;
    };
    window.setQuestions(questions);
    qint64 longListMs = -1;
    QObject::connect(&builder, &PlaylistBuilder::finished, [&] {
        longListMs = clock.elapsed();
        app.quit();
    });
    longestStallMs = 0;
    clock.start();
    sinceLastTurn.start();
    watch.start();
    window.openList();
    app.exec();
    watch.stop();
    const qint64 longListStallMs = longestStallMs;
    const int longListEntries = list.size();

    std::printf("entries                   %d\n", folderEntries);
    std::printf("first entries shown       %lld ms   (goal %lld ms)\n", firstEntriesMs,
                FirstEntriesGoalMs);
    std::printf("all names shown           %lld ms\n", allNamesMs);
    std::printf("all lengths read          %lld ms\n", allLengthsMs);
    std::printf("longest stall             %lld ms   (goal %lld ms)\n", folderStallMs, StallGoalMs);
    std::printf("list of %d lines in      %lld ms, longest stall %lld ms   (goal %lld ms)\n",
                longListEntries, longListMs, longListStallMs, StallGoalMs);
    std::printf("peak memory               %lld KiB  (goal %lld KiB)\n", memoryKiB, MemoryGoalKiB);
    std::printf("save / restore            %lld / %lld ms  (goal %lld ms each)\n", saveMs,
                restoreMs, SaveRestoreGoalMs);
    const bool met = firstEntriesMs >= 0 && firstEntriesMs <= FirstEntriesGoalMs &&
                     allLengthsMs >= 0 && folderStallMs <= StallGoalMs &&
                     longListEntries == LongListLines && longListStallMs <= StallGoalMs &&
                     memoryKiB <= MemoryGoalKiB && saveMs <= SaveRestoreGoalMs &&
                     restoreMs <= SaveRestoreGoalMs && restored.size() == folderEntries;
    std::printf("%s\n", met ? "all goals met" : "a goal was missed");
    return met ? 0 : 1;
}
