#pragma once

#include "orbit/orbit_history.h"

#include <QList>

// One pass over a station: from acquisition of signal (rising through the
// least elevation) through the closest approach (the highest elevation) to
// loss of signal. Times are UTC seconds since 1970, angles degrees.
struct Pass
{
    double aos = 0;
    double tca = 0;
    double los = 0;
    double maxElevation = 0;
    double aosAzimuth = 0;
    double losAzimuth = 0;
    bool stale = false;   // its set is more than TLE_MAX_AGE_DAYS from the pass
};

// The passes above `minElevation` degrees that are under way at some time
// between `from` and `to`, in time order, each whole (its AOS may lie before
// `from`, its LOS after `to`). Fails where the orbit cannot be computed.
Result<QList<Pass>> FindPasses(const OrbitHistory &orbit, const Observer &observer, double from, double to,
                               double minElevation);
