/*
 * Builds the status sentences of a submission: the running counts, and a singular or plural line
 * for frames left by an earlier run and for frames put back in the queue.
 */
#include "submit_counts.h"

#include <QDir>

QString SubmitCountsText(const SubmitCounts &counts)
{
    QString text =
        QStringLiteral("submitted %1, %2 waiting, %3 set aside").arg(counts.sent).arg(counts.waiting).arg(counts.setAside);
    // The skipped part appears only when a frame was skipped.
    if (counts.alreadySubmitted > 0)
        text += QStringLiteral(", %1 skipped as already submitted").arg(counts.alreadySubmitted);
    return text;
}

QString EarlierRunText(qsizetype waiting, const QString &spoolPath)
{
    // Only exactly one takes the singular; zero reads "0 frames".
    return (waiting == 1 ? QStringLiteral("%1 frame of an earlier run is waiting in %2")
                         : QStringLiteral("%1 frames of an earlier run are waiting in %2"))
        .arg(waiting)
        .arg(QDir::toNativeSeparators(spoolPath));
}

QString ResubmittedText(qsizetype frames)
{
    return (frames == 1 ? QStringLiteral("%1 frame set aside earlier is back in the queue")
                        : QStringLiteral("%1 frames set aside earlier are back in the queue"))
        .arg(frames);
}
