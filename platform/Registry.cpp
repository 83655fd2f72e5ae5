/*
 * Each entry point forwards to the single RegistryStore instance and checks only the arguments the
 * store never sees.
 */
#include "platform/Registry.h"

#include "platform/RegistryStore.h"

#include <cstring>

// ulOptions is ignored; the handle's rights come from samDesired alone.
std::int32_t RegOpenKeyExA(HKEY hKey, const char *lpSubKey, std::uint32_t /*ulOptions*/,
                           REGSAM samDesired, HKEY *phkResult) {
    return RegistryStore::instance().openKey(hKey, lpSubKey, samDesired, phkResult);
}

std::int32_t RegQueryValueExA(HKEY hKey, const char *lpValueName, std::uint32_t *lpReserved,
                              std::uint32_t *lpType, std::uint8_t *lpData,
                              std::uint32_t *lpcbData) {
    // A non-null reserved pointer is refused before the store is touched.
    if (lpReserved)
        return ERROR_INVALID_PARAMETER;
    return RegistryStore::instance().queryValue(hKey, lpValueName, lpType, lpData, lpcbData);
}

std::int32_t RegSetValueExA(HKEY hKey, const char *lpValueName, std::uint32_t /*Reserved*/,
                            std::uint32_t dwType, const std::uint8_t *lpData,
                            std::uint32_t cbData) {
    // A null lpData is accepted only with a zero size. It then becomes an empty view, so an empty
    // REG_SZ is still stored as a single NUL.
    if (!lpData && cbData > 0)
        return ERROR_INVALID_PARAMETER;
    const QByteArrayView data(reinterpret_cast<const char *>(lpData), lpData ? cbData : 0);
    return RegistryStore::instance().setValue(hKey, lpValueName, dwType, data);
}

std::int32_t RegCreateKeyA(HKEY hKey, const char *lpSubKey, HKEY *phkResult) {
    return RegistryStore::instance().createKey(hKey, lpSubKey, phkResult);
}

std::int32_t RegSetValueA(HKEY hKey, const char *lpSubKey, std::uint32_t dwType, const char *lpData,
                          std::uint32_t /*cbData*/) {
    // The text length comes from strlen without the NUL; setDefaultValue appends the terminator
    // itself.
    if (dwType != REG_SZ || !lpData)
        return ERROR_INVALID_PARAMETER;
    return RegistryStore::instance().setDefaultValue(hKey, lpSubKey,
                                                     QByteArrayView(lpData, std::strlen(lpData)));
}

std::int32_t RegDeleteKeyA(HKEY hKey, const char *lpSubKey) {
    return RegistryStore::instance().deleteKey(hKey, lpSubKey);
}

std::int32_t RegCloseKey(HKEY hKey) {
    return RegistryStore::instance().closeKey(hKey);
}

// The path is recomputed from the environment on each call, just as the store does before every
// operation.
QString registryStorePath() {
    return RegistryStore::storePath();
}
