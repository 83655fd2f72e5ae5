#pragma once

#include <QString>

#include <stdexcept>

struct sqlite3;

// A failed SQLite call: the (extended) result code and a readable message. Thrown by the
// SQLite wrappers and caught at the boundary of the code that uses them.
class SqliteError : public std::runtime_error {
public:
    SqliteError(int code, const QString &message);

    // Builds the message from the connection's last error (when there is a connection)
    // or from the result code alone, prefixed with what was being done.
    static SqliteError fromCall(sqlite3 *db, int code, const QString &context);

    int code() const { return m_code; }
    int primaryCode() const { return m_code & 0xff; }

    // The file is damaged or is not a database of ours at all.
    bool isCorruption() const;

private:
    int m_code;
};
