#pragma once

#include "result/result.h"

#include <QString>

// Where an archive is: a SQLite file, or a PostgreSQL database named as
// postgresql://USER[:PASSWORD]@HOST[:PORT]/DBNAME (a Unix socket's folder as
// ?host=/FOLDER, as libpq takes it).
struct ArchiveAddress
{
    bool postgres = false;
    QString path;       // the SQLite file
    QString host;       // empty: the server's default socket
    int port = -1;
    QString user;
    QString password;
    QString database;

    // As messages name it: the file in native form, or the server without its password.
    QString displayName() const;
};

Result<ArchiveAddress> ParseArchiveAddress(const QString &text);

// The station's archive when none is named: ARCHIVE of conf.ini (`configured`),
// or else archive.sqlite in the program's data folder ($XDG_DATA_HOME/quendar).
QString DefaultArchive(const QString &configured);
