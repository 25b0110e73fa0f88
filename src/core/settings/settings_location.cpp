/*
 * Finds a configuration file: beside the program if one exists there, else under "quendar/" in the
 * generic config location, or beside the program when that location is unknown.
 */
#include "settings_location.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

QString SettingsFilePath(const QString &programDir)
{
    return ConfigFilePath(programDir, QStringLiteral("conf.ini"));
}

QString ConfigFilePath(const QString &programDir, const QString &fileName)
{
    const QString besideProgram = QDir(programDir).filePath(fileName);
    if (QFileInfo::exists(besideProgram))
        return besideProgram;
    const QString config = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
    if (config.isEmpty())
        return besideProgram;
    return QDir(config).filePath(QLatin1String("quendar/") + fileName);
}
