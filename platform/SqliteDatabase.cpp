/*
 * Opens, owns and closes one SQLite connection and turns failed result codes into SqliteError,
 * noting what was being done. The read-only modes open through a URI that carries the mode.
 * Statements and transactions built on the connection use handle() and check().
 */
#include "platform/SqliteDatabase.h"

#include "platform/SqliteError.h"

#include <QFile>

#include <sqlite3.h>

#include <utility>

SqliteDatabase::SqliteDatabase(const QString &path, Mode mode) {
    // NOMUTEX takes no lock per connection, because the owner serializes access.
    int flags = SQLITE_OPEN_NOMUTEX;
    QByteArray fileName = QFile::encodeName(path);
    if (mode == Mode::ReadWrite) {
        flags |= SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE;
    } else {
        flags |= SQLITE_OPEN_READONLY | SQLITE_OPEN_URI;
        // The path is percent-encoded with its slashes kept, so "?" or "#" in a file name stays
        // part of the path. For example, /a b/x.db becomes file:/a%20b/x.db?mode=ro.
        fileName = "file:" + fileName.toPercentEncoding("/") +
                   (mode == Mode::Immutable ? "?immutable=1" : "?mode=ro");
    }
    const int code = sqlite3_open_v2(fileName.constData(), &m_db, flags, nullptr);
    if (code != SQLITE_OK) {
        const SqliteError error =
            SqliteError::fromCall(m_db, code, QStringLiteral("opening %1").arg(path));
        // A failed open can still leave a handle, so the message is read from it before it is
        // released.
        close();
        throw error;
    }
    // Extended codes give SqliteError the detail that primaryCode() masks off.
    sqlite3_extended_result_codes(m_db, 1);
}

SqliteDatabase::~SqliteDatabase() {
    close();
}

SqliteDatabase::SqliteDatabase(SqliteDatabase &&other) noexcept
    : m_db(std::exchange(other.m_db, nullptr)) {}

SqliteDatabase &SqliteDatabase::operator=(SqliteDatabase &&other) noexcept {
    if (this != &other) {
        close();
        m_db = std::exchange(other.m_db, nullptr);
    }
    return *this;
}

void SqliteDatabase::close() {
    // sqlite3_close_v2 defers the close until every statement is finalized; the
    // statement wrappers never outlive the operation that made them.
    if (m_db)
        sqlite3_close_v2(std::exchange(m_db, nullptr));
}

void SqliteDatabase::exec(const char *sql) {
    check(sqlite3_exec(m_db, sql, nullptr, nullptr, nullptr), QString::fromUtf8(sql));
}

void SqliteDatabase::check(int code, const QString &context) const {
    // ROW and DONE are normal results of sqlite3_step, so step() can share this check.
    if (code != SQLITE_OK && code != SQLITE_ROW && code != SQLITE_DONE)
        throw SqliteError::fromCall(m_db, code, context);
}

qint64 SqliteDatabase::lastInsertRowId() const {
    return sqlite3_last_insert_rowid(m_db);
}

void SqliteDatabase::setCheckpointOnClose(bool enabled) {
    // The SQLite option is phrased as a negative, so enabled passes 0 and disabled passes 1.
    check(sqlite3_db_config(m_db, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, enabled ? 0 : 1, nullptr),
          QStringLiteral("setting the checkpoint on close"));
}
