#pragma once

#include "platform/Mixer.h"
#include "platform/RegistryStore.h"

#include <QFile>

// Every test starts from an empty registry: the store opens a fresh file when its file is gone.
inline void clearStore() {
    const QString path = RegistryStore::storePath();
    for (const char *suffix : {"", "-wal", "-shm"})
        QFile::remove(path + QLatin1String(suffix));
}

inline void setMixerAvailable(bool available) {
    shimMixerResult() = available ? 0 : 2;
}
