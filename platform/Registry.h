#pragma once

// The registry of the desktop this player was designed for, kept in one SQLite file
// (see RegistryStore). The entry points keep their familiar names, arguments and status
// codes; text is UTF-8, and every size counts bytes.
//
// Threads: any thread may call these; calls are serialized inside the store.

#include <QString>

#include <cstdint>

using HKEY = std::uint32_t;
using REGSAM = std::uint32_t;

// Predefined keys: the roots of the hives.
inline constexpr HKEY HKEY_CLASSES_ROOT = 0x80000000u;
inline constexpr HKEY HKEY_CURRENT_USER = 0x80000001u;
inline constexpr HKEY HKEY_LOCAL_MACHINE = 0x80000002u;
inline constexpr HKEY HKEY_USERS = 0x80000003u;
inline constexpr HKEY HKEY_PERFORMANCE_DATA = 0x80000004u;
inline constexpr HKEY HKEY_CURRENT_CONFIG = 0x80000005u;
inline constexpr HKEY HKEY_DYN_DATA = 0x80000006u;

// Access rights of an opened key.
inline constexpr REGSAM KEY_QUERY_VALUE = 0x0001;
inline constexpr REGSAM KEY_SET_VALUE = 0x0002;
inline constexpr REGSAM KEY_CREATE_SUB_KEY = 0x0004;
inline constexpr REGSAM KEY_ENUMERATE_SUB_KEYS = 0x0008;
inline constexpr REGSAM KEY_NOTIFY = 0x0010;
inline constexpr REGSAM KEY_READ = 0x20019;
inline constexpr REGSAM KEY_WRITE = 0x20006;
inline constexpr REGSAM KEY_ALL_ACCESS = 0xF003F;

// Value types.
inline constexpr std::uint32_t REG_NONE = 0;
inline constexpr std::uint32_t REG_SZ = 1;
inline constexpr std::uint32_t REG_EXPAND_SZ = 2;
inline constexpr std::uint32_t REG_BINARY = 3;
inline constexpr std::uint32_t REG_DWORD = 4;

// Status codes.
inline constexpr std::int32_t ERROR_SUCCESS = 0;
inline constexpr std::int32_t ERROR_FILE_NOT_FOUND = 2;
inline constexpr std::int32_t ERROR_ACCESS_DENIED = 5;
inline constexpr std::int32_t ERROR_INVALID_HANDLE = 6;
inline constexpr std::int32_t ERROR_INVALID_PARAMETER = 87;
inline constexpr std::int32_t ERROR_DISK_FULL = 112;
inline constexpr std::int32_t ERROR_BAD_PATHNAME = 161;
inline constexpr std::int32_t ERROR_BUSY = 170;
inline constexpr std::int32_t ERROR_MORE_DATA = 234;
inline constexpr std::int32_t ERROR_BADDB = 1009;
inline constexpr std::int32_t ERROR_REGISTRY_IO_FAILED = 1016;
inline constexpr std::int32_t ERROR_KEY_DELETED = 1018;

// Opens the key subKey below hKey ("" or null: hKey itself) with the given rights; the
// new handle in *phkResult must be closed with RegCloseKey.
std::int32_t RegOpenKeyExA(HKEY hKey, const char *lpSubKey, std::uint32_t ulOptions,
                           REGSAM samDesired, HKEY *phkResult);

// Reads a value (name "" or null: the key's default value). With lpData null, only the
// size is reported. A buffer smaller than the data gives ERROR_MORE_DATA with the real
// size in *lpcbData and the buffer untouched. *lpType receives the stored type.
std::int32_t RegQueryValueExA(HKEY hKey, const char *lpValueName, std::uint32_t *lpReserved,
                              std::uint32_t *lpType, std::uint8_t *lpData, std::uint32_t *lpcbData);

// Writes a value of cbData bytes. REG_SZ and REG_EXPAND_SZ data are stored with a
// terminating NUL, appended when the data does not end in one.
std::int32_t RegSetValueExA(HKEY hKey, const char *lpValueName, std::uint32_t Reserved,
                            std::uint32_t dwType, const std::uint8_t *lpData, std::uint32_t cbData);

// Opens subKey below hKey, creating it and any missing parents; the handle has all rights.
std::int32_t RegCreateKeyA(HKEY hKey, const char *lpSubKey, HKEY *phkResult);

// Sets the default value of subKey below hKey ("" or null: of hKey), creating the key and
// its parents when missing. dwType must be REG_SZ; the length comes from the NUL-terminated
// lpData and cbData is ignored.
std::int32_t RegSetValueA(HKEY hKey, const char *lpSubKey, std::uint32_t dwType, const char *lpData,
                          std::uint32_t cbData);

// Deletes subKey below hKey ("" or null: hKey itself) with its values. A key that still
// has sub-keys, and a hive root, are not deleted (ERROR_ACCESS_DENIED).
std::int32_t RegDeleteKeyA(HKEY hKey, const char *lpSubKey);

std::int32_t RegCloseKey(HKEY hKey);

// The store file the calls above use: $XDG_CONFIG_HOME/jorvane/registry.sqlite3, or
// ~/.config/jorvane/registry.sqlite3 when XDG_CONFIG_HOME is unset. Resolved at every call.
QString registryStorePath();
