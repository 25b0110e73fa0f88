#pragma once

#include "result/result.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include <array>
#include <memory>

class QSqlDatabase;
struct sqlite3;
struct sqlite3_stmt;

// A statement run many times straight through SQLite's own interface, on the
// connection Qt opened: each value is bound as it is, not as a QVariant, so
// that a million rows cost SQLite's time alone. A binder for BindBeaconRow.
class SqliteStatement
{
public:
    // None when `db` is not a SQLite connection; the failure when the
    // statement is refused.
    static Result<std::unique_ptr<SqliteStatement>> prepare(const QSqlDatabase &db, const QString &statement);
    ~SqliteStatement();
    SqliteStatement(const SqliteStatement &) = delete;
    SqliteStatement &operator=(const SqliteStatement &) = delete;

    void blob(QByteArrayView bytes);
    void integer(qint64 value);
    void null();
    void text(const QString &value);
    void latin1(QByteArrayView value);
    void real(double value);

    // Runs it with the values bound since the last run; SQLite's words when it fails.
    Result<> run();

private:
    SqliteStatement(sqlite3 *db, sqlite3_stmt *statement) : m_db(db), m_statement(statement) {}
    void bindText(QByteArrayView utf8);

    sqlite3 *m_db;
    sqlite3_stmt *m_statement;
    int m_next = 1;   // SQLite counts parameters from 1
    // The last text bound at each place, and its UTF-8: a batch's rows
    // mostly repeat their source and time origin.
    struct Converted
    {
        QString text;
        QByteArray utf8;
    };
    std::array<Converted, 32> m_converted;
    QByteArray m_latin1;   // a time text beyond ASCII, as UTF-8
};
