#pragma once

class QSqlDatabase;

// The socket of a PostgreSQL connection Qt opened, or -1 for any other
// connection: shutting it down makes a call waiting on the server return.
int PostgresSocket(const QSqlDatabase &db);
