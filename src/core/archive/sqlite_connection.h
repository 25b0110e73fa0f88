#pragma once

#include "result/result.h"

#include <QString>

class QSqlDatabase;
struct sqlite3;
struct sqlite3_stmt;

// The library's own handle of a SQLite connection Qt opened, for the
// statements that run many times straight through SQLite; null for any
// other connection.
sqlite3 *SqliteHandle(const QSqlDatabase &db);

// A statement prepared on such a connection; the failure in SQLite's words.
Result<sqlite3_stmt *> PrepareSqlite(sqlite3 *db, const QString &statement);
