#include "postgres_connection.h"

#include <QSqlDatabase>
#include <QSqlDriver>
#include <QVariant>

#include <dlfcn.h>

int PostgresSocket(const QSqlDatabase &db)
{
    // Qt's PostgreSQL driver hands out its connection under libpq's name of
    // the struct behind PGconn.
    const QVariant handle = db.driver() ? db.driver()->handle() : QVariant();
    if (!handle.isValid() || (qstrcmp(handle.typeName(), "pg_conn*") != 0 && qstrcmp(handle.typeName(), "PGconn*") != 0))
        return -1;
    void *connection = *static_cast<void *const *>(handle.constData());
    // libpq is asked through the copy Qt's driver loaded: the programs are
    // not linked with it, and start without the libraries it needs.
    void *libpq = dlopen("libpq.so.5", RTLD_LAZY | RTLD_NOLOAD);
    if (!connection || !libpq)
        return -1;
    using SocketOf = int (*)(const void *);
    const auto socketOf = reinterpret_cast<SocketOf>(dlsym(libpq, "PQsocket"));
    const int socket = socketOf ? socketOf(connection) : -1;
    dlclose(libpq);
    return socket;
}
