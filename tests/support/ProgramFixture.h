#pragma once

#include "app/Jorvane.h"
#include "app/PlaybackSession.h"
#include "platform/Mixer.h"
#include "platform/NotifyIcon.h"
#include "platform/RegistryStore.h"
#include "platform/SkinPicture.h"
#include "player/PlayerWindow.h"
#include "strip/StripWindow.h"
#include "tests/support/FakeMp3Play.h"

#include <QFile>
#include <QList>
#include <QStringList>
#include <QTimer>
#include <memory>
#include <optional>

class QMenu;
class SkinPicture;

// Every test starts from an empty registry: the store opens a fresh file when its file is gone.
inline void clearStore() {
    const QString path = RegistryStore::storePath();
    for (const char *suffix : {"", "-wal", "-shm"})
        QFile::remove(path + QLatin1String(suffix));
}

inline void setMixerAvailable(bool available) {
    setMixerDevicesForTesting(available ? 1 : 0);
}

// The whole program with a recording engine in place of the real one, for the tests of
// the player and its strip. The log outlives the program, which may still report into it
// while it ends.
class ProgramFixture {
protected:
    QStringList log;
    FakeMp3Play *engine = nullptr;
    std::unique_ptr<Jorvane> app;
    int ends = 0;
    QList<QMenu *> menus;
    std::optional<QString> dialogAnswer;
    // Whether the desktop the program meets has a notification area; the offscreen
    // platform has none, the desktops these tests stand for have one.
    bool notificationArea = true;

    PlaybackSession *session() const { return app->session(); }
    // The session's one-second open-and-play step.
    QTimer *openDelay() const {
        return app->session()->findChild<QTimer *>(QStringLiteral("openDelay"));
    }
    // The open-and-play step runs and the engine delivers the open's result at once.
    void runOpenStep() {
        app->session()->openAndPlay();
        engine->finishOpen();
    }
    // A control of the player or the strip by its objectName; asking creates the window.
    template <typename T = SkinPicture> T *playerControl(const char *name) const {
        return app->player()->control<T>(QLatin1String(name));
    }
    template <typename T = SkinPicture> T *stripControl(const char *name) const {
        return app->strip()->control<T>(QLatin1String(name));
    }

    // One segment of the player's volume bar, 1 (lowest) to 20.
    SkinPicture *volumeSegment(int index) const {
        return playerControl(qPrintable(QStringLiteral("volume-%1").arg(index)));
    }

    // A fresh program, not started, with an empty log; files as the command line names
    // them.
    void makeProgram(const QStringList &files) {
        app.reset();
        log.clear();
        setNotificationAreaForTesting(notificationArea);
        auto fake = std::make_unique<FakeMp3Play>(&log);
        // Every open refills the file-properties window from the tags; these tests follow
        // the transport, so the log keeps the calls and the state reads only.
        fake->recordsInfoReads = false;
        engine = fake.get();
        app = std::make_unique<Jorvane>(std::move(fake), files);
    }
    // One file named on the command line, or none when file is empty.
    void makeProgram(const QString &file) {
        makeProgram(file.isEmpty() ? QStringList() : QStringList{file});
    }
};
