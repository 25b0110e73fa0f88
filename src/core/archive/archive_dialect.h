#pragma once

#include <QStringList>

// Where SQLite and PostgreSQL spell a statement differently: one row each.
// Every other statement of the archive is written once for both.
struct ArchiveDialect
{
    const char *driver;        // Qt's driver
    const char *idColumn;      // the row key, numbered by the database
    const char *bytesType;     // a column of raw bytes
    QStringList beginWrite;    // a write transaction that holds out every other writer until it ends
    QStringList beginSchema;   // the same for making or bringing forward the tables, which may not exist yet
};

const ArchiveDialect &SqliteDialect();
const ArchiveDialect &PostgresDialect();
