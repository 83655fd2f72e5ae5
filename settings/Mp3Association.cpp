#include "settings/Mp3Association.h"

#include "platform/Registry.h"
#include "settings/DesktopAssociation.h"

namespace {
// Sets the default value of subKey below the classes-root key keyName; the results are
// not examined, as a failed write simply leaves the association as it was.
void setClassDefault(const char *keyName, const char *subKey, const QByteArray &value,
                     std::uint32_t lengthArgument) {
    HKEY key = 0;
    if (RegCreateKeyA(HKEY_CLASSES_ROOT, keyName, &key) != ERROR_SUCCESS)
        return;
    RegSetValueA(key, subKey, REG_SZ, value.constData(), lengthArgument);
    RegCloseKey(key);
}
} // namespace

void RegisterMp3Association(const QString &appPath, const QIcon &icon) {
    const QString program = appPath + QString::fromLatin1(ExecutableName);
    setClassDefault("Mp3C", "", "Jorvane", 0);
    setClassDefault(".MP3", "", "Mp3C", 0);
    setClassDefault("Mp3C", "shell\\open\\command", (program + QStringLiteral(" %1")).toUtf8(),
                    260);
    DesktopAssociation::install(program, icon);
}
