#pragma once

#include "result/result.h"

#include <QString>

#include <vector>

struct ArchivedBeacon;

// A bound of a span of reception times, in UTC: "2026-03-01" (its
// midnight), "2026-03-01T12:00" or "2026-03-01 12:00[:SS]", or a time back
// from `nowMsecs`: "-7d", "-12h", "-30m", "-2w". Milliseconds since 1970.
Result<qint64> ReadSpanBound(const QString &text, qint64 nowMsecs);

// A pass of the satellite is over once no beacon came for this long.
constexpr qint64 PassGapMsecs = 20 * 60 * 1000;
// How far back from the newest beacon a pass may have begun.
constexpr qint64 LongestPassMsecs = 2 * 60 * 60 * 1000;

// The time of the first beacon of the last pass among `beacons` (in time
// order, all timed): the first after the last gap of PassGapMsecs or more.
qint64 LastPassStart(const std::vector<ArchivedBeacon> &beacons);
