/*
 * Keeps a started program's settings and submission spool inside a temporary folder: environment()
 * moves XDG_DATA_HOME and XDG_CONFIG_HOME under it, and the paths and writers here name the files
 * found there. submitTo gives the command-line options of a station that submits to a test server.
 */
#pragma once

#include "sids_test_server.h"

#include <QDir>
#include <QFile>
#include <QProcessEnvironment>
#include <QTemporaryDir>

// A station's own folders for a program the test starts: its conf.ini and
// its submission spool.
struct StationHome
{
    QTemporaryDir dir;

    QProcessEnvironment environment() const
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("XDG_DATA_HOME"), dir.filePath(QStringLiteral("data")));
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), dir.filePath(QStringLiteral("config")));
        return env;
    }
    QString spoolPath() const { return dir.filePath(QStringLiteral("data/quendar/submit/spool.txt")); }
    QString setAsidePath() const { return dir.filePath(QStringLiteral("data/quendar/submit/set-aside.txt")); }
    // Writes at the folder's top level. If the file cannot be opened, nothing is written, yet the
    // path is still returned.
    QString writeLog(const QString &name, const QByteArray &bytes) const
    {
        const QString path = dir.filePath(name);
        QFile file(path);
        if (file.open(QIODevice::WriteOnly))
            file.write(bytes);
        return path;
    }
    void writeConfIni(const QByteArray &text) const
    {
        // A new temporary folder has no config/quendar, so without mkpath the open fails and no
        // conf.ini is written.
        QDir().mkpath(dir.filePath(QStringLiteral("config/quendar")));
        QFile file(dir.filePath(QStringLiteral("config/quendar/conf.ini")));
        if (file.open(QIODevice::WriteOnly))
            file.write(text);
    }
};

// The options of a station submitting to `server`, then `more`.
inline QStringList submitTo(const SidsTestServer &server, const QStringList &more = {})
{
    return QStringList{"--submit", "--norad", "99999", "--callsign", "N0CALL", "--location", "48.1,-11.5",
                       "--submit-url", server.url()}
           + more;
}
