/*
 * Binds a row's values to a SQLite statement in parameter order and runs it. Each bind takes the
 * place m_next and moves it on. run steps once, resets the statement and starts again at place 1,
 * so a row's values are bound in column order before each run.
 */
#include "sqlite_statement.h"

#include "sqlite_connection.h"

#include <sqlite3.h>

#include <algorithm>

Result<std::unique_ptr<SqliteStatement>> SqliteStatement::prepare(const QSqlDatabase &db, const QString &statement)
{
    sqlite3 *connection = SqliteHandle(db);
    if (!connection)
        return std::unique_ptr<SqliteStatement>();
    const Result<sqlite3_stmt *> prepared = PrepareSqlite(connection, statement);
    if (!prepared)
        return prepared.failure();
    return std::unique_ptr<SqliteStatement>(new SqliteStatement(connection, *prepared));
}

SqliteStatement::~SqliteStatement()
{
    sqlite3_finalize(m_statement);
}

// Bytes and texts are bound where the caller keeps them: they stay in place
// until the run.
void SqliteStatement::blob(QByteArrayView bytes)
{
    // SQLite takes a null pointer for NULL: an empty frame stays an empty blob.
    sqlite3_bind_blob64(m_statement, m_next++, bytes.isEmpty() ? "" : bytes.data(), sqlite3_uint64(bytes.size()),
                        SQLITE_STATIC);
}

void SqliteStatement::integer(qint64 value)
{
    sqlite3_bind_int64(m_statement, m_next++, value);
}

void SqliteStatement::null()
{
    sqlite3_bind_null(m_statement, m_next++);
}

void SqliteStatement::real(double value)
{
    sqlite3_bind_double(m_statement, m_next++, value);
}

void SqliteStatement::text(const QString &value)
{
    // Each parameter place has its own cache slot (place modulo 32). A text equal to the last one
    // bound at that place reuses its UTF-8 instead of converting again.
    Converted &last = m_converted[size_t(m_next) % m_converted.size()];
    if (last.text != value || last.utf8.isNull()) {
        last.text = value;
        last.utf8 = value.toUtf8();
    }
    bindText(last.utf8);
}

void SqliteStatement::latin1(QByteArrayView value)
{
    if (std::all_of(value.begin(), value.end(), [](char c) { return uchar(c) < 0x80; })) {
        bindText(value);
        return;
    }
    // Latin-1 beyond ASCII is converted into a member, so the bytes outlive this call, as
    // SQLITE_STATIC needs.
    m_latin1 = QString::fromLatin1(value).toUtf8();
    bindText(m_latin1);
}

// An empty text is '' and never NULL.
void SqliteStatement::bindText(QByteArrayView utf8)
{
    sqlite3_bind_text64(m_statement, m_next++, utf8.isEmpty() ? "" : utf8.data(), sqlite3_uint64(utf8.size()),
                        SQLITE_STATIC, SQLITE_UTF8);
}

Result<> SqliteStatement::run()
{
    const int stepped = sqlite3_step(m_statement);
    // The statement is reset right after the step, whether the step succeeded or not, so it is
    // ready for the next row's binds.
    sqlite3_reset(m_statement);
    m_next = 1;
    if (stepped == SQLITE_DONE || stepped == SQLITE_ROW)
        return Done();
    return Failure{{}, QString::fromUtf8(sqlite3_errmsg(m_db)), {}};
}
