#include "settings/Mp3Association.h"

#include "platform/Registry.h"
#include "settings/DesktopAssociation.h"
#include "settings/SettingNames.h"

namespace {
// Sets the default value of subKey below the classes-root key keyName; the results are
// not examined, as a failed write simply leaves the association as it was.
void setClassDefault(QLatin1StringView keyName, const char *subKey, const QByteArray &value) {
    HKEY key = 0;
    if (RegCreateKeyA(HKEY_CLASSES_ROOT, keyName.data(), &key) != ERROR_SUCCESS)
        return;
    RegSetValueA(key, subKey, REG_SZ, value.constData(), std::uint32_t(value.size()));
    RegCloseKey(key);
}
} // namespace

void RegisterMp3Association(const QString &appPath, const QIcon &icon) {
    const QString program = appPath + QString::fromLatin1(ExecutableName);
    setClassDefault(SettingNames::Mp3FileTypeKey, "", "Jorvane");
    setClassDefault(SettingNames::Mp3ExtensionKey, "", SettingNames::Mp3FileTypeKey.data());
    setClassDefault(SettingNames::Mp3FileTypeKey, SettingNames::OpenCommandSubKey.data(),
                    (program + QStringLiteral(" %1")).toUtf8());
    DesktopAssociation::install(program, icon);
}
