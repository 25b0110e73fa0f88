/*
 * Chooses the default folder for snapshots: a writable program directory that is not laid out as
 * installed, else the picture location or, failing that, home. Both come back as absolute prefixes
 * with a trailing native separator. ExpandHome swaps a leading tilde for the home folder.
 */
#include "picture_directory.h"

#include "quendar_version.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

namespace {
QString asPrefix(const QString &directory)
{
    // The trailing separator lets a file name be joined directly: "/opt/q" gives "/opt/q/".
    return QDir::toNativeSeparators(QDir(directory).absolutePath() + QLatin1Char('/'));
}

// The layout that `cmake --install` and the Debian package make.
bool isInstalled(const QString &programDir)
{
    return QFileInfo::exists(QDir(programDir).filePath(QLatin1String("../share/applications/")
                                                       + QLatin1String(QUENDAR_APP_ID ".desktop")));
}
}

PictureDirectory DefaultPictureDirectory(const QString &programDir)
{
    // Root may write /usr/bin, but pictures have no place among programs.
    if (!isInstalled(programDir) && QFileInfo(programDir).isWritable())
        return {asPrefix(programDir), false};
    const QString pictures = QStandardPaths::writableLocation(QStandardPaths::PicturesLocation);
    return {asPrefix(pictures.isEmpty() ? QDir::homePath() : pictures), true};
}

QString ExpandHome(const QString &imagePath)
{
    if (imagePath.startsWith(QLatin1String("~/")) || imagePath.startsWith(QLatin1String("~\\")))
        return QDir::toNativeSeparators(QDir::homePath()) + imagePath.mid(1);
    return imagePath;
}
