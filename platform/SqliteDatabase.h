#pragma once

#include <QString>

struct sqlite3;

// Owns one SQLite connection. Failures throw SqliteError.
// Threads: a connection is used by one thread at a time; the owner serializes access.
class SqliteDatabase {
public:
    enum class Mode {
        ReadWrite, // creates the file when missing
        ReadOnly,
        // Read-only, and nothing else changes the file meanwhile: no lock, no -shm file,
        // so a write-ahead-log database is read where its folder cannot be written.
        Immutable,
    };

    SqliteDatabase() = default;
    explicit SqliteDatabase(const QString &path, Mode mode = Mode::ReadWrite);
    ~SqliteDatabase();

    SqliteDatabase(SqliteDatabase &&other) noexcept;
    SqliteDatabase &operator=(SqliteDatabase &&other) noexcept;
    SqliteDatabase(const SqliteDatabase &) = delete;
    SqliteDatabase &operator=(const SqliteDatabase &) = delete;

    bool isOpen() const { return m_db != nullptr; }
    sqlite3 *handle() const { return m_db; }
    void close();

    // Runs fixed SQL text that takes no parameters (pragmas, transaction control).
    void exec(const char *sql);

    // Throws SqliteError unless code is SQLITE_OK, SQLITE_ROW or SQLITE_DONE.
    void check(int code, const QString &context) const;

    qint64 lastInsertRowId() const;

    // Whether closing the last connection copies the write-ahead log into the database file
    // (SQLite's default). Off, a file is closed exactly as it was found.
    void setCheckpointOnClose(bool enabled);

private:
    sqlite3 *m_db = nullptr;
};
