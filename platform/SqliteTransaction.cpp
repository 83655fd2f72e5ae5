#include "platform/SqliteTransaction.h"

#include "platform/SqliteDatabase.h"

#include <sqlite3.h>

SqliteTransaction::SqliteTransaction(SqliteDatabase &db, Kind kind) : m_db(db) {
    m_db.exec(kind == Kind::Write ? "BEGIN IMMEDIATE" : "BEGIN");
    m_open = true;
}

SqliteTransaction::~SqliteTransaction() {
    // A rollback can only fail when the transaction is already gone (SQLite rolls back
    // by itself after some errors); there is nothing left to undo then.
    if (m_open && m_db.isOpen())
        sqlite3_exec(m_db.handle(), "ROLLBACK", nullptr, nullptr, nullptr);
}

void SqliteTransaction::commit() {
    m_db.exec("COMMIT");
    m_open = false;
}
