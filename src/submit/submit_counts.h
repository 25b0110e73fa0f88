#pragma once

#include <QString>

// How the submission stands: frames the server took since the start,
// frames waiting in the spool, frames it refused since the start.
struct SubmitCounts
{
    qsizetype sent = 0;
    qsizetype waiting = 0;
    qsizetype setAside = 0;

    friend bool operator==(const SubmitCounts &, const SubmitCounts &) = default;
};

// "submitted 12, 3 waiting, 1 set aside".
QString SubmitCountsText(const SubmitCounts &counts);
// "1 frame of an earlier run is waiting in PATH", "3 frames ... are ...".
QString EarlierRunText(qsizetype waiting, const QString &spoolPath);
