#include "submit_counts.h"

#include <QDir>

QString SubmitCountsText(const SubmitCounts &counts)
{
    return QStringLiteral("submitted %1, %2 waiting, %3 set aside").arg(counts.sent).arg(counts.waiting).arg(counts.setAside);
}

QString EarlierRunText(qsizetype waiting, const QString &spoolPath)
{
    return (waiting == 1 ? QStringLiteral("%1 frame of an earlier run is waiting in %2")
                         : QStringLiteral("%1 frames of an earlier run are waiting in %2"))
        .arg(waiting)
        .arg(QDir::toNativeSeparators(spoolPath));
}
