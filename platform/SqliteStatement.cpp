/*
 * Wraps one prepared statement on a SqliteDatabase. The constructor prepares it, the bind calls
 * fill its parameters, step() walks the rows, the column getters copy values out of the current
 * row, and reset() rewinds it for another run. Every failure goes through the connection's
 * check(), so the error names the SQL text. The statement holds a reference to the connection and
 * the SQL pointer, so both must outlive it.
 */
#include "platform/SqliteStatement.h"

#include "platform/SqliteDatabase.h"
#include "platform/SqliteError.h"

#include <sqlite3.h>

namespace {
// SQLite binds NULL when handed a null pointer, even for an empty text or blob.
const char *nonNull(QByteArrayView view) {
    // An empty view can have no data pointer; pointing at a literal keeps an empty value from
    // being bound as NULL.
    return view.data() ? view.data() : "";
}
} // namespace

SqliteStatement::SqliteStatement(SqliteDatabase &db, const char *sql) : m_db(db), m_sql(sql) {
    m_db.check(sqlite3_prepare_v2(m_db.handle(), sql, -1, &m_stmt, nullptr),
               QStringLiteral("preparing %1").arg(QString::fromUtf8(sql)));
}

SqliteStatement::~SqliteStatement() {
    // Finalizing lets a deferred close of the connection complete.
    sqlite3_finalize(m_stmt);
}

SqliteStatement &SqliteStatement::bind(int index, qint64 value) {
    checkBind(sqlite3_bind_int64(m_stmt, index, value), index);
    return *this;
}

SqliteStatement &SqliteStatement::bindText(int index, QByteArrayView utf8) {
    // SQLITE_TRANSIENT makes SQLite copy the bytes, so the view may point at a temporary.
    checkBind(sqlite3_bind_text64(m_stmt, index, nonNull(utf8), quint64(utf8.size()),
                                  SQLITE_TRANSIENT, SQLITE_UTF8),
              index);
    return *this;
}

SqliteStatement &SqliteStatement::bindBlob(int index, QByteArrayView data) {
    checkBind(
        sqlite3_bind_blob64(m_stmt, index, nonNull(data), quint64(data.size()), SQLITE_TRANSIENT),
        index);
    return *this;
}

SqliteStatement &SqliteStatement::bindNull(int index) {
    checkBind(sqlite3_bind_null(m_stmt, index), index);
    return *this;
}

bool SqliteStatement::step() {
    const int code = sqlite3_step(m_stmt);
    m_db.check(code, QString::fromUtf8(m_sql));
    // Any error throws instead of returning, so false means only that no rows remain.
    return code == SQLITE_ROW;
}

void SqliteStatement::reset() {
    // Rewinding alone would keep the old values; clearing the bindings sets every parameter back
    // to NULL, so nothing carries into the next run.
    sqlite3_reset(m_stmt);
    sqlite3_clear_bindings(m_stmt);
}

bool SqliteStatement::isNull(int column) const {
    return sqlite3_column_type(m_stmt, column) == SQLITE_NULL;
}

qint64 SqliteStatement::columnInt64(int column) const {
    return sqlite3_column_int64(m_stmt, column);
}

QByteArray SqliteStatement::columnText(int column) const {
    const auto *text = reinterpret_cast<const char *>(sqlite3_column_text(m_stmt, column));
    // The pointer is taken before the size, so the size counts the text as converted; a NULL
    // column gives an empty array.
    return QByteArray(text, sqlite3_column_bytes(m_stmt, column));
}

QByteArray SqliteStatement::columnBlob(int column) const {
    const auto *data = static_cast<const char *>(sqlite3_column_blob(m_stmt, column));
    return QByteArray(data, sqlite3_column_bytes(m_stmt, column));
}

void SqliteStatement::checkBind(int code, int index) {
    // For example: "binding parameter 2 of INSERT ...".
    m_db.check(
        code,
        QStringLiteral("binding parameter %1 of %2").arg(index).arg(QString::fromUtf8(m_sql)));
}
