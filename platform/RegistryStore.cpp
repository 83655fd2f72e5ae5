#include "platform/RegistryStore.h"

#include "platform/DirectoryLock.h"
#include "platform/SqliteError.h"
#include "platform/SqliteStatement.h"
#include "platform/SqliteTransaction.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLoggingCategory>

#include <sqlite3.h>

#include <array>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

Q_LOGGING_CATEGORY(lcRegistry, "jorvane.registry")

// How long a call waits for another process that holds the store or its folder. Calls run
// on the window's thread: a holder that keeps the lock longer than any write takes is
// stuck, and the call fails as busy instead of freezing the window.
constexpr int kBusyTimeoutMs = 1000;

// The hives in the order of their predefined handles, HKEY_CLASSES_ROOT first.
constexpr std::array<const char *, 7> kHiveNames = {
    "HKEY_CLASSES_ROOT",     "HKEY_CURRENT_USER",   "HKEY_LOCAL_MACHINE", "HKEY_USERS",
    "HKEY_PERFORMANCE_DATA", "HKEY_CURRENT_CONFIG", "HKEY_DYN_DATA"};

// Other tools read the file: this layout is fixed.
constexpr const char *kCreateKeyTable =
    "CREATE TABLE IF NOT EXISTS key (id INTEGER PRIMARY KEY, parent INTEGER REFERENCES key(id), "
    "name TEXT NOT NULL COLLATE NOCASE, UNIQUE(parent, name))";
constexpr const char *kCreateValueTable =
    "CREATE TABLE IF NOT EXISTS value (key INTEGER NOT NULL REFERENCES key(id) ON DELETE "
    "CASCADE, name TEXT NOT NULL COLLATE NOCASE, type INTEGER NOT NULL, data BLOB NOT NULL, "
    "PRIMARY KEY(key, name))";

bool isPredefined(HKEY key) {
    return key >= HKEY_CLASSES_ROOT && key < HKEY_CLASSES_ROOT + kHiveNames.size();
}

// Splits a sub-key path into key names. Null or "" names no sub-key; one trailing
// backslash is allowed; an empty name anywhere else makes the path invalid.
std::optional<QList<QByteArray>> splitSubKey(const char *subKey) {
    if (!subKey || !*subKey)
        return QList<QByteArray>();
    QByteArray text(subKey);
    if (text.endsWith('\\'))
        text.chop(1);
    const QList<QByteArray> names = text.split('\\');
    for (const QByteArray &name : names) {
        if (name.isEmpty())
            return std::nullopt;
    }
    return names;
}

bool samePath(const QList<QByteArray> &a, const QList<QByteArray> &b) {
    if (a.size() != b.size())
        return false;
    for (qsizetype i = 0; i < a.size(); ++i) {
        if (a.at(i).compare(b.at(i), Qt::CaseInsensitive) != 0)
            return false;
    }
    return true;
}

QByteArray valueName(const char *name) {
    return name ? QByteArray(name) : QByteArray();
}

// The one place where SQLite's failures become the registry's status codes.
std::int32_t statusFor(const SqliteError &error) {
    switch (error.primaryCode()) {
    case SQLITE_BUSY:
    case SQLITE_LOCKED:
        return ERROR_BUSY;
    case SQLITE_FULL:
        return ERROR_DISK_FULL;
    case SQLITE_PERM:
    case SQLITE_READONLY:
    case SQLITE_CANTOPEN:
    case SQLITE_AUTH:
        return ERROR_ACCESS_DENIED;
    case SQLITE_CORRUPT:
    case SQLITE_NOTADB:
        return ERROR_BADDB;
    default:
        return ERROR_REGISTRY_IO_FAILED;
    }
}

[[noreturn]] void throwNotAStore(const QString &why) {
    throw SqliteError(SQLITE_NOTADB, why);
}

[[noreturn]] void throwFileError(const QString &what, int error) {
    throw SqliteError(SQLITE_CANTOPEN, QStringLiteral("%1: %2").arg(what, qt_error_string(error)));
}

// Creates the folder and any missing parents, owner-only. Folders that exist are left as
// they are.
void makeFolder(const QString &folder) {
    const QByteArray path = QFile::encodeName(folder);
    for (qsizetype i = 1; i <= path.size(); ++i) {
        if (i < path.size() && path.at(i) != '/')
            continue;
        const QByteArray step = path.left(i);
        struct stat info {};
        if (::stat(step.constData(), &info) == 0 && S_ISDIR(info.st_mode))
            continue;
        if (::mkdir(step.constData(), 0700) != 0 && errno != EEXIST)
            throwFileError(QStringLiteral("creating %1").arg(folder), errno);
    }
}

// Creates an empty store file readable and writable by its owner only, so that SQLite
// (which gives its -wal and -shm files the mode of the database file) never makes it
// with the default mode.
void createFileIfMissing(const QString &path) {
    const int fd =
        ::open(QFile::encodeName(path).constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd >= 0) {
        ::close(fd);
        return;
    }
    if (errno != EEXIST)
        throwFileError(QStringLiteral("creating %1").arg(path), errno);
}

void renameIfPresent(const QString &from, const QString &to) {
    if (::rename(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) != 0 &&
        errno != ENOENT)
        throwFileError(QStringLiteral("renaming %1").arg(from), errno);
}

// Renames a damaged store, with its write-ahead log and index, to a name no file has yet.
// The log must go with it: left behind, it would be replayed into the fresh store.
void moveAside(const QString &path, const QString &reason) {
    const QString stamp =
        QDateTime::currentDateTimeUtc().toString(QStringLiteral("yyyyMMdd'T'HHmmss'Z'"));
    const QString base = path + QStringLiteral(".corrupt-") + stamp;
    QString target = base;
    for (int n = 2; QFileInfo::exists(target) || QFileInfo::exists(target + "-wal") ||
                    QFileInfo::exists(target + "-shm");
         ++n)
        target = base + QLatin1Char('-') + QString::number(n);
    renameIfPresent(path, target);
    for (const char *suffix : {"-wal", "-shm", "-journal"})
        renameIfPresent(path + QLatin1String(suffix), target + QLatin1String(suffix));
    qCWarning(lcRegistry).noquote()
        << QStringLiteral("registry store %1 is not usable (%2); kept as %3, a fresh store "
                          "takes its place")
               .arg(path, reason, target);
}

// Tells whether db holds a registry store (true), or an empty database that still needs
// the tables or the hives (false); throws when it holds anything else.
bool hasCompleteSchema(SqliteDatabase &db) {
    QList<QByteArray> tables;
    {
        SqliteStatement list(db, "SELECT name FROM sqlite_master WHERE type = 'table' AND "
                                 "name NOT LIKE 'sqlite\\_%' ESCAPE '\\'");
        while (list.step())
            tables.append(list.columnText(0).toLower());
    }
    const bool hasKey = tables.contains("key");
    const bool hasValue = tables.contains("value");
    if (hasKey != hasValue || (!hasKey && !tables.isEmpty()))
        throwNotAStore(QStringLiteral("the file holds other tables than a registry store"));
    if (!hasKey)
        return false;

    const auto requireColumns = [&db](const char *table, QList<QByteArray> required) {
        SqliteStatement columns(db, "SELECT name FROM pragma_table_info(?1)");
        columns.bindText(1, table);
        while (columns.step())
            required.removeAll(columns.columnText(0).toLower());
        if (!required.isEmpty())
            throwNotAStore(QStringLiteral("table %1 lacks columns of a registry store")
                               .arg(QLatin1String(table)));
    };
    requireColumns("key", {"id", "parent", "name"});
    requireColumns("value", {"key", "name", "type", "data"});

    SqliteStatement hives(db, "SELECT count(DISTINCT name) FROM key WHERE parent IS NULL "
                              "AND name IN (?1, ?2, ?3, ?4, ?5, ?6, ?7)");
    for (int i = 0; i < int(kHiveNames.size()); ++i)
        hives.bindText(i + 1, kHiveNames[i]);
    return hives.step() && hives.columnInt64(0) == qint64(kHiveNames.size());
}

// Makes the tables and the hives that are missing. Another process may be doing the same:
// the write lock orders them, and the second finds everything in place.
void createSchema(SqliteDatabase &db) {
    SqliteTransaction transaction(db, SqliteTransaction::Kind::Write);
    db.exec(kCreateKeyTable);
    db.exec(kCreateValueTable);
    SqliteStatement insert(db, "INSERT INTO key (parent, name) SELECT NULL, ?1 WHERE NOT EXISTS "
                               "(SELECT 1 FROM key WHERE parent IS NULL AND name = ?1)");
    for (const char *hive : kHiveNames) {
        insert.bindText(1, hive);
        insert.step();
        insert.reset();
    }
    transaction.commit();
}

// Whether the file can be read but not written: a read-only medium or an immutable file
// (which stop the superuser too, unlike file modes).
bool isWriteProtected(const QString &path) {
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDWR | O_CLOEXEC);
    if (fd >= 0) {
        ::close(fd);
        return false;
    }
    return errno == EROFS || errno == EPERM || errno == EACCES;
}

// Runs the quick integrity check and tells whether the file holds the complete schema.
bool checkedSchema(SqliteDatabase &db) {
    {
        SqliteStatement check(db, "PRAGMA quick_check");
        const QByteArray verdict = check.step() ? check.columnText(0) : QByteArray();
        if (verdict != "ok")
            throw SqliteError(
                SQLITE_CORRUPT,
                QStringLiteral("integrity check: %1").arg(QString::fromUtf8(verdict)));
    }
    return hasCompleteSchema(db);
}

// Opens a store that cannot be written, to be read as it stands. A store in write-ahead
// mode needs a writable folder for its index, unless it is read as immutable.
SqliteDatabase openProtected(const QString &path) {
    for (const auto mode : {SqliteDatabase::Mode::ReadOnly, SqliteDatabase::Mode::Immutable}) {
        try {
            SqliteDatabase db(path, mode);
            sqlite3_busy_timeout(db.handle(), kBusyTimeoutMs);
            checkedSchema(db);
            return db;
        } catch (const SqliteError &error) {
            if (mode == SqliteDatabase::Mode::Immutable || error.isCorruption())
                throw;
        }
    }
    Q_UNREACHABLE();
}

// Opens the store at path and proves it is one: SQLite accepts the file, its pages pass
// the quick integrity check and it holds the registry tables (made here when the file is
// new or empty). A file that fails is left as it was found.
SqliteDatabase openValidated(const QString &path) {
    SqliteDatabase db(path);
    // Closing never deletes the -wal and -shm files by name: after another process moved
    // a damaged file aside, those names belong to the fresh store.
    int persist = 1;
    sqlite3_file_control(db.handle(), "main", SQLITE_FCNTL_PERSIST_WAL, &persist);
    // A file that fails the checks is kept as it was, its log not merged into it.
    db.setCheckpointOnClose(false);
    sqlite3_busy_timeout(db.handle(), kBusyTimeoutMs);
    db.exec("PRAGMA foreign_keys = ON");
    const bool complete = checkedSchema(db);
    db.exec("PRAGMA journal_mode = WAL");
    db.exec("PRAGMA synchronous = FULL");
    db.exec("PRAGMA journal_size_limit = 1048576");
    if (!complete)
        createSchema(db);
    db.setCheckpointOnClose(true);
    return db;
}

} // namespace

RegistryStore &RegistryStore::instance() {
    static RegistryStore store;
    return store;
}

QString RegistryStore::storePath() {
    QString config = qEnvironmentVariable("XDG_CONFIG_HOME");
    if (config.isEmpty() || QDir::isRelativePath(config))
        config = QDir::homePath() + QStringLiteral("/.config");
    return config + QStringLiteral("/jorvane/registry.sqlite3");
}

std::optional<RegistryStore::FileIdentity> RegistryStore::identityOf(const QString &path) {
    struct stat info {};
    if (::stat(QFile::encodeName(path).constData(), &info) != 0)
        return std::nullopt;
    return FileIdentity{quint64(info.st_dev), quint64(info.st_ino)};
}

template <typename Operation>
std::int32_t RegistryStore::run(Access access, Operation &&operation) {
    std::lock_guard lock(m_mutex);
    for (int attempt = 0;; ++attempt) {
        try {
            ensureOpen();
            if (access == Access::Write && m_writeProtected)
                return ERROR_ACCESS_DENIED;
            SqliteTransaction transaction(m_db, access == Access::Write
                                                    ? SqliteTransaction::Kind::Write
                                                    : SqliteTransaction::Kind::Read);
            const std::int32_t status = operation();
            if (status == ERROR_SUCCESS || access == Access::Read)
                transaction.commit();
            return status;
        } catch (const SqliteError &error) {
            if (error.isCorruption() && attempt == 0) {
                try {
                    recoverFromCorruption(error);
                    continue;
                } catch (const SqliteError &recoveryError) {
                    qCWarning(lcRegistry).noquote() << recoveryError.what();
                    return statusFor(recoveryError);
                }
            }
            qCWarning(lcRegistry).noquote() << error.what();
            return statusFor(error);
        }
    }
}

void RegistryStore::ensureOpen() {
    const QString path = storePath();
    if (m_db.isOpen() && path == m_path && identityOf(path) == m_identity)
        return;
    m_db.close();
    openStore(path);
}

void RegistryStore::openStore(const QString &path) {
    const QString folder = QFileInfo(path).absolutePath();
    makeFolder(folder);
    // Opening, checking and replacing a damaged file happen one process at a time, so
    // that no process moves aside the fresh store another one has just made.
    DirectoryLock lock(folder, kBusyTimeoutMs);
    if (lock.isBusy())
        throw SqliteError(
            SQLITE_BUSY,
            QStringLiteral("registry folder %1 is locked by another process").arg(folder));
    createFileIfMissing(path);
    // A file that cannot be written answers reads as it stands; writes fail as on a
    // protected key.
    const bool writeProtected = isWriteProtected(path);
    SqliteDatabase db;
    try {
        db = writeProtected ? openProtected(path) : openValidated(path);
    } catch (const SqliteError &error) {
        if (!error.isCorruption() || writeProtected)
            throw;
        moveAside(path, QString::fromUtf8(error.what()));
        createFileIfMissing(path);
        db = openValidated(path);
    }
    if (writeProtected)
        qCWarning(lcRegistry).noquote()
            << QStringLiteral("registry store %1 cannot be written; settings are read from it "
                              "but changes are not saved")
                   .arg(path);
    m_db = std::move(db);
    m_writeProtected = writeProtected;
    m_path = path;
    m_identity = identityOf(path);
}

void RegistryStore::recoverFromCorruption(const SqliteError &error) {
    {
        DirectoryLock lock(QFileInfo(m_path).absolutePath(), kBusyTimeoutMs);
        if (lock.isBusy())
            throw SqliteError(
                SQLITE_BUSY,
                QStringLiteral("registry folder of %1 is locked by another process").arg(m_path));
        // Another process may have replaced the file already; its fresh store stays.
        if (m_db.isOpen() && identityOf(m_path) == m_identity) {
            m_db.setCheckpointOnClose(false);
            moveAside(m_path, QString::fromUtf8(error.what()));
        }
        m_db.close();
    }
    m_identity.reset();
}

std::optional<qint64> RegistryStore::findChild(qint64 parent, const QByteArray &name) {
    SqliteStatement find(m_db, "SELECT id FROM key WHERE parent = ?1 AND name = ?2");
    find.bind(1, parent).bindText(2, name);
    if (!find.step())
        return std::nullopt;
    return find.columnInt64(0);
}

std::optional<qint64> RegistryStore::findKey(const QList<QByteArray> &path) {
    SqliteStatement hive(
        m_db, "SELECT id FROM key WHERE parent IS NULL AND name = ?1 ORDER BY id LIMIT 1");
    hive.bindText(1, path.first());
    if (!hive.step())
        return std::nullopt;
    std::optional<qint64> id = hive.columnInt64(0);
    for (qsizetype i = 1; id && i < path.size(); ++i)
        id = findChild(*id, path.at(i));
    return id;
}

std::int32_t RegistryStore::resolveHandle(HKEY key, KeyRef &ref) {
    if (isPredefined(key)) {
        ref.path = {QByteArray(kHiveNames[key - HKEY_CLASSES_ROOT])};
        ref.access = KEY_ALL_ACCESS;
        const std::optional<qint64> id = findKey(ref.path);
        if (!id)
            return ERROR_FILE_NOT_FOUND;
        ref.id = *id;
        return ERROR_SUCCESS;
    }
    const auto it = m_handles.find(key);
    if (it == m_handles.end())
        return ERROR_INVALID_HANDLE;
    ref = it->second;
    if (ref.deleted)
        return ERROR_KEY_DELETED;
    const std::optional<qint64> id = findKey(ref.path);
    return id && *id == ref.id ? ERROR_SUCCESS : ERROR_KEY_DELETED;
}

std::int32_t RegistryStore::walkOrCreate(KeyRef &ref, const QList<QByteArray> &names, bool create) {
    for (const QByteArray &name : names) {
        std::optional<qint64> child = findChild(ref.id, name);
        if (!child) {
            if (!create)
                return ERROR_FILE_NOT_FOUND;
            if (!(ref.access & KEY_CREATE_SUB_KEY))
                return ERROR_ACCESS_DENIED;
            SqliteStatement insert(m_db, "INSERT INTO key (parent, name) VALUES (?1, ?2)");
            insert.bind(1, ref.id).bindText(2, name);
            insert.step();
            child = m_db.lastInsertRowId();
        }
        ref.id = *child;
        ref.path.append(name);
    }
    return ERROR_SUCCESS;
}

void RegistryStore::storeValue(qint64 key, QByteArrayView name, std::uint32_t type,
                               QByteArrayView data) {
    SqliteStatement upsert(m_db, "INSERT INTO value (key, name, type, data) VALUES (?1, ?2, ?3, "
                                 "?4) ON CONFLICT (key, name) DO UPDATE SET type = excluded.type, "
                                 "data = excluded.data");
    upsert.bind(1, key).bindText(2, name).bind(3, qint64(type)).bindBlob(4, data);
    upsert.step();
}

HKEY RegistryStore::addHandle(const KeyRef &ref) {
    std::lock_guard lock(m_mutex);
    while (m_nextHandle == 0 || m_nextHandle >= HKEY_CLASSES_ROOT ||
           m_handles.contains(m_nextHandle))
        m_nextHandle = m_nextHandle >= HKEY_CLASSES_ROOT ? 1 : m_nextHandle + 1;
    const HKEY handle = m_nextHandle++;
    m_handles.emplace(handle, ref);
    return handle;
}

std::int32_t RegistryStore::openKey(HKEY base, const char *subKey, REGSAM access, HKEY *result) {
    return openHandle(base, subKey, false, access, result);
}

std::int32_t RegistryStore::createKey(HKEY base, const char *subKey, HKEY *result) {
    return openHandle(base, subKey, true, KEY_ALL_ACCESS, result);
}

std::int32_t RegistryStore::openHandle(HKEY base, const char *subKey, bool create, REGSAM access,
                                       HKEY *result) {
    if (!result)
        return ERROR_INVALID_PARAMETER;
    const std::optional<QList<QByteArray>> names = splitSubKey(subKey);
    if (!names)
        return ERROR_BAD_PATHNAME;
    KeyRef ref;
    const std::int32_t status = run(create ? Access::Write : Access::Read, [&] {
        ref = KeyRef();
        const std::int32_t resolved = resolveHandle(base, ref);
        return resolved == ERROR_SUCCESS ? walkOrCreate(ref, *names, create) : resolved;
    });
    if (status != ERROR_SUCCESS)
        return status;
    ref.access = access;
    *result = addHandle(ref);
    return ERROR_SUCCESS;
}

std::int32_t RegistryStore::queryValue(HKEY key, const char *name, std::uint32_t *type,
                                       std::uint8_t *data, std::uint32_t *size) {
    if (data && !size)
        return ERROR_INVALID_PARAMETER;
    std::uint32_t storedType = REG_NONE;
    QByteArray stored;
    const std::int32_t status = run(Access::Read, [&] {
        KeyRef ref;
        const std::int32_t resolved = resolveHandle(key, ref);
        if (resolved != ERROR_SUCCESS)
            return resolved;
        if (!(ref.access & KEY_QUERY_VALUE))
            return ERROR_ACCESS_DENIED;
        SqliteStatement select(m_db, "SELECT type, data FROM value WHERE key = ?1 AND name = ?2");
        select.bind(1, ref.id).bindText(2, valueName(name));
        if (!select.step())
            return ERROR_FILE_NOT_FOUND;
        storedType = std::uint32_t(select.columnInt64(0));
        stored = select.columnBlob(1);
        return ERROR_SUCCESS;
    });
    if (status != ERROR_SUCCESS)
        return status;
    if (type)
        *type = storedType;
    if (!size)
        return ERROR_SUCCESS;
    const auto length = std::uint32_t(stored.size());
    if (data && length > *size) {
        *size = length;
        return ERROR_MORE_DATA;
    }
    if (data && length > 0)
        std::memcpy(data, stored.constData(), length);
    *size = length;
    return ERROR_SUCCESS;
}

std::int32_t RegistryStore::setValue(HKEY key, const char *name, std::uint32_t type,
                                     QByteArrayView data) {
    QByteArray stored = data.toByteArray();
    if ((type == REG_SZ || type == REG_EXPAND_SZ) && !stored.endsWith('\0'))
        stored.append('\0');
    return run(Access::Write, [&] {
        KeyRef ref;
        const std::int32_t resolved = resolveHandle(key, ref);
        if (resolved != ERROR_SUCCESS)
            return resolved;
        if (!(ref.access & KEY_SET_VALUE))
            return ERROR_ACCESS_DENIED;
        storeValue(ref.id, valueName(name), type, stored);
        return ERROR_SUCCESS;
    });
}

std::int32_t RegistryStore::setDefaultValue(HKEY key, const char *subKey, QByteArrayView text) {
    const std::optional<QList<QByteArray>> names = splitSubKey(subKey);
    if (!names)
        return ERROR_BAD_PATHNAME;
    QByteArray stored = text.toByteArray();
    stored.append('\0');
    return run(Access::Write, [&] {
        KeyRef ref;
        std::int32_t status = resolveHandle(key, ref);
        if (status != ERROR_SUCCESS)
            return status;
        if (names->isEmpty() && !(ref.access & KEY_SET_VALUE))
            return ERROR_ACCESS_DENIED;
        status = walkOrCreate(ref, *names, true);
        if (status != ERROR_SUCCESS)
            return status;
        storeValue(ref.id, QByteArrayView(""), REG_SZ, stored);
        return ERROR_SUCCESS;
    });
}

std::int32_t RegistryStore::deleteKey(HKEY key, const char *subKey) {
    const std::optional<QList<QByteArray>> names = splitSubKey(subKey);
    if (!names)
        return ERROR_BAD_PATHNAME;
    KeyRef ref;
    const std::int32_t result = run(Access::Write, [&] {
        ref = KeyRef();
        std::int32_t status = resolveHandle(key, ref);
        if (status != ERROR_SUCCESS)
            return status;
        status = walkOrCreate(ref, *names, false);
        if (status != ERROR_SUCCESS)
            return status;
        if (ref.path.size() == 1)
            return ERROR_ACCESS_DENIED; // a hive root stays
        SqliteStatement children(m_db, "SELECT 1 FROM key WHERE parent = ?1 LIMIT 1");
        children.bind(1, ref.id);
        if (children.step())
            return ERROR_ACCESS_DENIED;
        SqliteStatement values(m_db, "DELETE FROM value WHERE key = ?1");
        values.bind(1, ref.id);
        values.step();
        SqliteStatement remove(m_db, "DELETE FROM key WHERE id = ?1");
        remove.bind(1, ref.id);
        remove.step();
        return ERROR_SUCCESS;
    });
    if (result == ERROR_SUCCESS) {
        // SQLite may give the next new key the same row; handles must not follow it there.
        std::lock_guard lock(m_mutex);
        for (auto &[handle, open] : m_handles) {
            if (open.id == ref.id && samePath(open.path, ref.path))
                open.deleted = true;
        }
    }
    return result;
}

std::int32_t RegistryStore::closeKey(HKEY key) {
    if (isPredefined(key))
        return ERROR_SUCCESS;
    std::lock_guard lock(m_mutex);
    return m_handles.erase(key) ? ERROR_SUCCESS : ERROR_INVALID_HANDLE;
}

std::size_t RegistryStore::openKeyCount() {
    std::lock_guard lock(m_mutex);
    return m_handles.size();
}
