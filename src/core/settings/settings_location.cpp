#include "settings_location.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

QString SettingsFilePath(const QString &programDir)
{
    const QString besideProgram = QDir(programDir).filePath(QStringLiteral("conf.ini"));
    if (QFileInfo::exists(besideProgram))
        return besideProgram;
    const QString config = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
    if (config.isEmpty())
        return besideProgram;
    return QDir(config).filePath(QStringLiteral("quendar/conf.ini"));
}
