/*
 * Runs a prepared SELECT straight through SQLite and reads its columns without QVariants. prepare
 * binds the integers to parameters 1, 2, … in turn. next steps the statement and keeps its status
 * for failed. The column readers read the row that next has just reached.
 */
#include "sqlite_rows.h"

#include "sqlite_connection.h"

#include <sqlite3.h>

#include <algorithm>

Result<std::unique_ptr<SqliteRows>> SqliteRows::prepare(const QSqlDatabase &db, const QString &statement,
                                                       std::initializer_list<qint64> values)
{
    sqlite3 *handle = SqliteHandle(db);
    // No SQLite handle gives an empty pointer, not a failure.
    if (!handle)
        return std::unique_ptr<SqliteRows>();
    const Result<sqlite3_stmt *> prepared = PrepareSqlite(handle, statement);
    if (!prepared)
        return prepared.failure();
    // The statement is owned from here, so the destructor finalizes it even when a bind below
    // fails.
    std::unique_ptr<SqliteRows> rows(new SqliteRows(handle, *prepared));
    int position = 0;
    for (const qint64 value : values) {
        if (sqlite3_bind_int64(*prepared, ++position, value) != SQLITE_OK)
            return rows->failure();
    }
    return rows;
}

SqliteRows::~SqliteRows()
{
    sqlite3_finalize(m_statement);
}

bool SqliteRows::next()
{
    m_status = sqlite3_step(m_statement);
    return m_status == SQLITE_ROW;
}

// m_status starts at 0, which is SQLITE_OK, meaning no step yet. Any status other than a row, done
// or that is a failure.
Result<> SqliteRows::failed() const
{
    if (m_status == SQLITE_ROW || m_status == SQLITE_DONE || m_status == SQLITE_OK)
        return Done();
    return failure();
}

Failure SqliteRows::failure() const
{
    return Failure{{}, QString::fromUtf8(sqlite3_errmsg(m_db)), {}};
}

bool SqliteRows::isNull(int column) const
{
    return sqlite3_column_type(m_statement, column) == SQLITE_NULL;
}

qint64 SqliteRows::integer(int column) const
{
    return sqlite3_column_int64(m_statement, column);
}

QByteArray SqliteRows::bytes(int column) const
{
    const void *data = sqlite3_column_blob(m_statement, column);
    return QByteArray(static_cast<const char *>(data), sqlite3_column_bytes(m_statement, column));
}

QString SqliteRows::text(int column)
{
    const auto *data = reinterpret_cast<const char *>(sqlite3_column_text(m_statement, column));
    const int size = sqlite3_column_bytes(m_statement, column);
    if (size_t(column) >= m_lastTexts.size())
        m_lastTexts.resize(size_t(column) + 1);
    Text &last = m_lastTexts[size_t(column)];
    // A text equal to the last one read in that column reuses its shared QString, so a repeated
    // value costs no new conversion.
    if (QByteArrayView(data, size) != last.utf8) {
        last.utf8 = QByteArray(data, size);
        last.text = QString::fromUtf8(last.utf8);
    }
    return last.text;
}

QByteArray SqliteRows::latin1(int column) const
{
    const auto *data = reinterpret_cast<const char *>(sqlite3_column_text(m_statement, column));
    const QByteArray utf8(data, sqlite3_column_bytes(m_statement, column));
    // ASCII is the same in both; anything else is UTF-8 in the database.
    if (std::all_of(utf8.cbegin(), utf8.cend(), [](char c) { return uchar(c) < 0x80; }))
        return utf8;
    // Beyond ASCII, "é" is stored as the UTF-8 bytes C3 A9; it is decoded and turned back into the
    // single Latin-1 byte E9.
    return QString::fromUtf8(utf8).toLatin1();
}
