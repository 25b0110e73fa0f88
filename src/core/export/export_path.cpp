#include "export_path.h"

#include <QDir>

QString ExportPath(const QString &logPath, const QString &extension)
{
    if (logPath.isEmpty())
        return QString();
    // A path may come with either separator where the platform has two.
    const qsizetype nameStart =
        std::max(logPath.lastIndexOf(QLatin1Char('/')), logPath.lastIndexOf(QDir::separator())) + 1;
    const qsizetype dot = logPath.lastIndexOf(QLatin1Char('.'));
    const qsizetype stem = dot >= nameStart ? dot : logPath.size();
    return logPath.left(stem) + extension;
}
