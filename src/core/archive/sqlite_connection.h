#pragma once

#include "result/result.h"

#include <QString>

#include <atomic>

class QSqlDatabase;
struct sqlite3;
struct sqlite3_stmt;

// The library's own handle of a SQLite connection Qt opened, for the
// statements that run many times straight through SQLite; null for any
// other connection.
sqlite3 *SqliteHandle(const QSqlDatabase &db);

// A statement prepared on such a connection; the failure in SQLite's words.
Result<sqlite3_stmt *> PrepareSqlite(sqlite3 *db, const QString &statement);

// Before the first connection of a program whose every SQLite connection is
// used by one thread at a time (Qt's rule for its connections): SQLite then
// takes no lock around each call and keeps no count of its memory. False
// when SQLite has already started, and nothing changes.
bool UseSqliteConnectionsOfOneThread();

// Another writer's lock is waited for up to SqliteBusyMs, and neither that
// wait nor a statement at work goes on once `stop` is set: both fail at once.
// `stop` outlives the connection.
constexpr int SqliteBusyMs = 30000;
void StopSqliteOn(sqlite3 *db, const std::atomic<bool> &stop);
