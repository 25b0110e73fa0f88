#pragma once

#include <QSqlError>
#include <QString>

// A database's own words for what failed, or else the driver's.
inline QString SqlErrorText(const QSqlError &error)
{
    const QString database = error.databaseText().trimmed();
    return database.isEmpty() ? error.driverText().trimmed() : database;
}
