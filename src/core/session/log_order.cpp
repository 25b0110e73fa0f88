/*
 * Makes each path absolute, then sorts the list without regard to letter case.
 */
#include "log_order.h"

#include <QFileInfo>

#include <algorithm>

QStringList SortLogPaths(const QStringList &paths)
{
    QStringList sorted;
    sorted.reserve(paths.size());
    for (const QString &path : paths)
        sorted << QFileInfo(path).absoluteFilePath();
    // Being stable, paths that differ only in letter case keep the order the caller gave them.
    std::stable_sort(sorted.begin(), sorted.end(), [](const QString &a, const QString &b) {
        return a.compare(b, Qt::CaseInsensitive) < 0;
    });
    return sorted;
}
