#include "submit_counts.h"

QString SubmitCountsText(const SubmitCounts &counts)
{
    return QStringLiteral("submitted %1, %2 waiting, %3 set aside").arg(counts.sent).arg(counts.waiting).arg(counts.setAside);
}
