/*
 * Builds SqliteError messages from SQLite's own error text and recognizes damaged-file codes.
 */
#include "platform/SqliteError.h"

#include <sqlite3.h>

SqliteError::SqliteError(int code, const QString &message)
    : std::runtime_error(message.toStdString()), m_code(code) {}

SqliteError SqliteError::fromCall(sqlite3 *db, int code, const QString &context) {
    // Without a connection there is no last error, so the generic text for the code is used.
    const char *detail = db ? sqlite3_errmsg(db) : sqlite3_errstr(code);
    return SqliteError(
        code, QStringLiteral("%1: %2 (code %3)").arg(context, QString::fromUtf8(detail)).arg(code));
}

bool SqliteError::isCorruption() const {
    // Masking lets extended variants of these codes count too.
    return primaryCode() == SQLITE_CORRUPT || primaryCode() == SQLITE_NOTADB;
}
