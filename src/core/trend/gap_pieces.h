#pragma once

#include <QtGlobal>

#include <vector>

// Beacons [first, last] (indices in time order) drawn as one piece of line.
struct TimePiece
{
    qsizetype first, last;
    bool operator==(const TimePiece &other) const = default;
};

// The default gap: this many times the usual spacing of the beacons shown.
inline constexpr double DefaultGapFactor = 5;

// The median of the spacings between consecutive times in [first, last),
// leaving out spacings of 0: the beacons that came under one time stamp
// share their time, and are one instant, not a spacing of nothing. Over more
// than `samples` spacings, the median of that many spread evenly over the
// run, which differs from the exact one only where the spacings change
// along the run. 0 when there is no spacing.
qint64 MedianSpacing(const std::vector<qint64> &times, qsizetype first, qsizetype last, qsizetype samples = 8192);

// A spacing above this breaks the line.
qint64 GapThreshold(qint64 medianSpacing, double factor);

// The pieces of line over times [first, last): a new piece wherever two
// consecutive beacons are more than `threshold` apart.
std::vector<TimePiece> GapPieces(const std::vector<qint64> &times, qsizetype first, qsizetype last, qint64 threshold);
