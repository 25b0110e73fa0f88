#pragma once

#include "orbit/earth_frames.h"
#include "result/result.h"

#include <optional>

struct SettingsValues;

// The station as the orbit sees it: where it stands, and the least elevation
// that counts as a pass.
struct OrbitStation
{
    Geodetic place;
    double minElevation = 0;   // degrees
};

// From conf.ini's LOCATION (a locator or LAT,LON), ALTITUDE (metres above
// the ellipsoid, 0 by default) and MIN_ELEVATION (degrees, 0 by default);
// nothing without LOCATION. A wrong value fails, naming its key.
Result<std::optional<OrbitStation>> ReadOrbitStation(const SettingsValues &settings);
