#pragma once

#include "platform/Registry.h"
#include "platform/SqliteDatabase.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QList>
#include <QString>

#include <cstdint>
#include <map>
#include <mutex>
#include <optional>

class SqliteError;

// The process's way into the registry file behind the entry points of Registry.h.
//
// The file (see storePath()) is opened on first use and kept open; it is opened anew when
// the path changes or the file at the path is no longer the one that was opened (another
// process replaced it). A file that is damaged or not a registry store is renamed to
// "<name>.corrupt-<UTC time>" (with its -wal and -shm files) and a fresh store takes its
// place. A file that cannot be written (a read-only medium, an immutable file) is read as
// it stands, and every write to it fails with ERROR_ACCESS_DENIED; one warning says so
// when it is opened. Every call runs in one transaction; writes take the write lock up front, and
// processes wait for each other about a second; a store still locked after that answers
// ERROR_BUSY (the window thread must not freeze behind a stuck process).
//
// Handles are small numbers naming an open key by its path from the hive and its row. Each
// use looks the path up again, so a handle whose key was deleted (here or by another
// process, or lost with a damaged file) answers ERROR_KEY_DELETED instead of reaching some
// other key. (Only when another process deletes a key and makes one of the same path that
// gets the same row again does a handle follow the new key.)
//
// Threads: every member may be called from any thread; one mutex serializes them.
class RegistryStore {
public:
    static RegistryStore &instance();
    static QString storePath();

    std::int32_t openKey(HKEY base, const char *subKey, REGSAM access, HKEY *result);
    std::int32_t createKey(HKEY base, const char *subKey, HKEY *result);
    std::int32_t queryValue(HKEY key, const char *name, std::uint32_t *type, std::uint8_t *data,
                            std::uint32_t *size);
    std::int32_t setValue(HKEY key, const char *name, std::uint32_t type, QByteArrayView data);
    std::int32_t setDefaultValue(HKEY key, const char *subKey, QByteArrayView text);
    std::int32_t deleteKey(HKEY key, const char *subKey);
    std::int32_t closeKey(HKEY key);

    // How many handles are open (not counting the predefined ones).
    std::size_t openKeyCount();

private:
    struct KeyRef {
        QList<QByteArray> path; // hive name first, then the sub-key names
        qint64 id = 0;
        REGSAM access = 0;
        bool deleted = false; // deleted through this process while the handle was open
    };
    struct FileIdentity {
        quint64 device = 0;
        quint64 inode = 0;
        bool operator==(const FileIdentity &) const = default;
    };
    enum class Access { Read, Write };

    RegistryStore() = default;

    template <typename Operation> std::int32_t run(Access access, Operation &&operation);
    void ensureOpen();
    void openStore(const QString &path);
    void recoverFromCorruption(const SqliteError &error);

    std::int32_t resolveHandle(HKEY key, KeyRef &ref);
    std::optional<qint64> findKey(const QList<QByteArray> &path);
    std::optional<qint64> findChild(qint64 parent, const QByteArray &name);
    std::int32_t walkOrCreate(KeyRef &ref, const QList<QByteArray> &names, bool create);
    void storeValue(qint64 key, QByteArrayView name, std::uint32_t type, QByteArrayView data);
    HKEY addHandle(const KeyRef &ref);
    // Opens, or with `create` creates, the key and hands out a handle with `access`.
    std::int32_t openHandle(HKEY base, const char *subKey, bool create, REGSAM access,
                            HKEY *result);

    static std::optional<FileIdentity> identityOf(const QString &path);

    std::mutex m_mutex;
    SqliteDatabase m_db;
    bool m_writeProtected = false;
    QString m_path;
    std::optional<FileIdentity> m_identity;
    std::map<HKEY, KeyRef> m_handles;
    HKEY m_nextHandle = 1;
};
