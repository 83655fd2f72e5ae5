// Takes the input as the registry store file, then reads a value, writes one and reads
// it back through the registry entry points, as the settings do.
#include "FuzzInput.h"
#include "platform/Registry.h"

#include <QDir>
#include <QFile>

#include <cstring>
#include <unistd.h>

namespace {
QString configFolder() {
    static const QString folder = [] {
        const QString path =
            QDir::tempPath() + QStringLiteral("/jorvane-fuzz-store-%1").arg(::getpid());
        QDir(path).removeRecursively();
        QDir().mkpath(path + QStringLiteral("/jorvane"));
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(path));
        return path;
    }();
    return folder;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
    const QString store = configFolder() + QStringLiteral("/jorvane/registry.sqlite3");
    // A new file each time (a new inode), as another process replacing the store makes it.
    QDir(configFolder() + QStringLiteral("/jorvane")).removeRecursively();
    QDir().mkpath(configFolder() + QStringLiteral("/jorvane"));
    QFile file(store);
    if (!file.open(QIODevice::WriteOnly))
        return 0;
    file.write(reinterpret_cast<const char *>(data), qint64(size));
    file.close();

    HKEY key = 0;
    std::uint8_t buffer[300];
    std::uint32_t type = 0;
    std::uint32_t length = sizeof buffer;
    if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, "", 0, KEY_READ, &key) == ERROR_SUCCESS) {
        RegQueryValueExA(key, "OnTop", nullptr, &type, buffer, &length);
        RegCloseKey(key);
    }
    if (RegCreateKeyA(HKEY_CURRENT_USER, "Software\\Jorvane 2000\\Startup", &key) ==
        ERROR_SUCCESS) {
        const char text[] = "45";
        const std::int32_t written =
            RegSetValueExA(key, "Version", 0, REG_SZ, reinterpret_cast<const std::uint8_t *>(text),
                           sizeof text - 1);
        length = sizeof buffer;
        const std::int32_t read = RegQueryValueExA(key, "Version", nullptr, &type, buffer, &length);
        // A value that was written reads back as written.
        if (written == ERROR_SUCCESS &&
            (read != ERROR_SUCCESS || length != 3 || std::memcmp(buffer, "45", 3) != 0))
            __builtin_trap();
        RegCloseKey(key);
    }
    return 0;
}
