#pragma once

#include "platform/RegistryStore.h"

#include <QFile>

// Every test starts from an empty registry: the store opens a fresh file when its file is gone.
inline void clearStore() {
    const QString path = RegistryStore::storePath();
    for (const char *suffix : {"", "-wal", "-shm"})
        QFile::remove(path + QLatin1String(suffix));
}

// The mixer exists while the sound server the tests run with answers.
inline void setMixerAvailable(bool available) {
    static const QByteArray server = qgetenv("PULSE_SERVER");
    if (available)
        qputenv("PULSE_SERVER", server);
    else
        qputenv("PULSE_SERVER", "unix:/nonexistent/jorvane-no-sound-server");
}
