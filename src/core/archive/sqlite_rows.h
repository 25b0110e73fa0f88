#pragma once

#include "result/result.h"

#include <QByteArray>
#include <QSqlDatabase>
#include <QString>

#include <initializer_list>
#include <memory>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;

// A SELECT run on a SQLite connection of Qt's, its rows read straight from
// SQLite, forward only: Qt's driver makes every value of every row a
// QVariant, each text first made UTF-16 by SQLite, which costs more than
// the reading itself for a long span.
class SqliteRows
{
public:
    // The statement prepared, `values` bound in turn; none (and no failure)
    // when `db` is no SQLite connection whose library handle Qt gives.
    static Result<std::unique_ptr<SqliteRows>> prepare(const QSqlDatabase &db, const QString &statement,
                                                      std::initializer_list<qint64> values);
    ~SqliteRows();
    SqliteRows(const SqliteRows &) = delete;
    SqliteRows &operator=(const SqliteRows &) = delete;

    // The next row: false after the last, and on a failure (failed() says it).
    bool next();
    Result<> failed() const;

    bool isNull(int column) const;
    qint64 integer(int column) const;
    QByteArray bytes(int column) const;
    // A text the same as the row before's in that column is that one, shared.
    QString text(int column);
    // A text column of Latin-1 characters (written from them) as those bytes.
    QByteArray latin1(int column) const;

private:
    SqliteRows(sqlite3 *db, sqlite3_stmt *statement) : m_db(db), m_statement(statement) {}
    Failure failure() const;

    // The last text read of each column, as SQLite holds it and as read.
    struct Text
    {
        QByteArray utf8;
        QString text;
    };

    sqlite3 *m_db;
    sqlite3_stmt *m_statement;
    int m_status = 0;
    std::vector<Text> m_lastTexts;
};
