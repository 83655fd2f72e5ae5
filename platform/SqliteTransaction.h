#pragma once

class SqliteDatabase;

// A transaction that rolls back unless commit() is called before it goes out of scope.
// Write transactions start IMMEDIATE, so that the write lock is taken (waiting out the
// busy timeout) before anything is read, and two writers never deadlock on an upgrade.
// Threads: lives and is used on the thread that uses its connection.
class SqliteTransaction {
public:
    enum class Kind { Read, Write };

    SqliteTransaction(SqliteDatabase &db, Kind kind);
    ~SqliteTransaction();
    SqliteTransaction(const SqliteTransaction &) = delete;
    SqliteTransaction &operator=(const SqliteTransaction &) = delete;

    void commit();

private:
    SqliteDatabase &m_db;
    bool m_open = false;
};
