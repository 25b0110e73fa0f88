#pragma once

#include "orbit/earth_frames.h"
#include "orbit/sgp4.h"
#include "orbit/two_line_elements.h"

#include <optional>
#include <vector>

// Beyond this many days from its set's epoch an instant's result is marked
// stale: SGP4's error grows by about a kilometre a day in low orbit.
constexpr double TLE_MAX_AGE_DAYS = 14;

// The satellite's element sets over the mission; each instant is computed
// from the set whose epoch is nearest to it.
class OrbitHistory
{
public:
    OrbitHistory() = default;
    // Sets SGP4 cannot start from are left out (ParseElementSets has said
    // why already).
    explicit OrbitHistory(QList<ElementSet> sets);

    bool isEmpty() const { return m_models.empty(); }
    const QList<ElementSet> &sets() const { return m_sets; }
    // The set nearest to `utc`, seconds since 1970.
    const ElementSet &nearestSet(double utc) const { return m_sets[qsizetype(nearest(utc))]; }
    bool isStale(double utc) const;

    // Not to be called on an empty history.
    Result<TemeState> stateAt(double utc) const;
    // The Earth-fixed position alone, for searches that need nothing else.
    Result<Vector3> earthFixedAt(double utc) const;

private:
    size_t nearest(double utc) const;

    QList<ElementSet> m_sets;
    std::vector<Sgp4> m_models;
    // The instants from which the next set is the nearer.
    std::vector<double> m_switches;
};

// Where the satellite is at one instant, as a beacon is given it.
struct OrbitPlace
{
    Geodetic subSatellite;   // latitude, longitude and altitude above the ellipsoid
    bool sunlit = false;
    bool stale = false;      // its set is more than TLE_MAX_AGE_DAYS from the instant
    std::optional<LookAngles> look;   // from the station, when its location is known
};

// The place at `utc`; `observer` may be null. Fails where SGP4 does.
Result<OrbitPlace> PlaceAt(const OrbitHistory &orbit, double utc, const Observer *observer);
