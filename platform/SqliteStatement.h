#pragma once

#include <QByteArray>
#include <QByteArrayView>

class SqliteDatabase;
struct sqlite3_stmt;

// One prepared statement; values only ever enter through the bind calls, never through
// the SQL text. Failures throw SqliteError. Parameter and column indexes follow SQLite:
// parameters count from 1, columns from 0.
// Threads: lives and is used on the thread that uses its connection.
class SqliteStatement {
public:
    SqliteStatement(SqliteDatabase &db, const char *sql);
    ~SqliteStatement();
    SqliteStatement(const SqliteStatement &) = delete;
    SqliteStatement &operator=(const SqliteStatement &) = delete;

    SqliteStatement &bind(int index, qint64 value);
    SqliteStatement &bindText(int index, QByteArrayView utf8);
    SqliteStatement &bindBlob(int index, QByteArrayView data);
    SqliteStatement &bindNull(int index);

    // Advances to the next row: true when a row is available, false when done.
    bool step();
    void reset();

    bool isNull(int column) const;
    qint64 columnInt64(int column) const;
    QByteArray columnText(int column) const;
    QByteArray columnBlob(int column) const;

private:
    void checkBind(int code, int index);

    SqliteDatabase &m_db;
    sqlite3_stmt *m_stmt = nullptr;
    const char *m_sql;
};
