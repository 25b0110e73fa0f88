#pragma once

#include <QString>

// How the submission stands: frames the server took since the start,
// frames waiting in the spool, frames it refused since the start, frames
// left out since the start because the server had taken them before.
struct SubmitCounts
{
    qsizetype sent = 0;
    qsizetype waiting = 0;
    qsizetype setAside = 0;
    qsizetype alreadySubmitted = 0;

    friend bool operator==(const SubmitCounts &, const SubmitCounts &) = default;
};

// "submitted 12, 3 waiting, 1 set aside", and when there are any, ", 40
// skipped as already submitted".
QString SubmitCountsText(const SubmitCounts &counts);
// "1 frame of an earlier run is waiting in PATH", "3 frames ... are ...".
QString EarlierRunText(qsizetype waiting, const QString &spoolPath);
// "3 frames set aside earlier are back in the queue".
QString ResubmittedText(qsizetype frames);
