/*
 * Works with SQLite's own interface under Qt's SQLite driver. It finds the library handle,
 * prepares statements on it, makes a connection give up its waits and work once a stop flag is
 * set, and sets the library's threading mode before first use.
 */
#include "sqlite_connection.h"

#include <QSqlDatabase>
#include <QSqlDriver>
#include <QVariant>

#include <sqlite3.h>

sqlite3 *SqliteHandle(const QSqlDatabase &db)
{
    // Qt's SQLite driver hands out its connection under this type name.
    const QVariant handle = db.driver() ? db.driver()->handle() : QVariant();
    if (!handle.isValid() || qstrcmp(handle.typeName(), "sqlite3*") != 0)
        return nullptr;
    return *static_cast<sqlite3 *const *>(handle.constData());
}

Result<sqlite3_stmt *> PrepareSqlite(sqlite3 *db, const QString &statement)
{
    const QByteArray sql = statement.toUtf8();
    sqlite3_stmt *prepared = nullptr;
    if (sqlite3_prepare_v2(db, sql.constData(), int(sql.size()), &prepared, nullptr) != SQLITE_OK)
        return Failure{{}, QString::fromUtf8(sqlite3_errmsg(db)), {}};
    return prepared;
}

namespace {
constexpr int BusyStepMs = 10;

bool stopped(void *stop)
{
    return static_cast<const std::atomic<bool> *>(stop)->load(std::memory_order_relaxed);
}
}

void StopSqliteOn(sqlite3 *db, const std::atomic<bool> &stop)
{
    void *data = const_cast<std::atomic<bool> *>(&stop);
    sqlite3_busy_handler(
        db,
        [](void *flag, int tries) {
            // tries counts the earlier calls for this wait. After 3000 sleeps of 10 ms (30000 ms),
            // or once stop is set, returning 0 makes the statement fail with SQLITE_BUSY.
            if (stopped(flag) || tries * BusyStepMs >= SqliteBusyMs)
                return 0;
            sqlite3_sleep(BusyStepMs);
            return 1;
        },
        data);
    // Asked every thousand steps of a statement: nothing to notice in its cost.
    sqlite3_progress_handler(db, 1000, [](void *flag) { return stopped(flag) ? 1 : 0; }, data);
}

bool UseSqliteConnectionsOfOneThread()
{
    // The memory statistics are switched off only if the threading mode was accepted. Either call
    // fails once SQLite has started.
    return sqlite3_config(SQLITE_CONFIG_MULTITHREAD) == SQLITE_OK
           && sqlite3_config(SQLITE_CONFIG_MEMSTATUS, 0) == SQLITE_OK;
}
