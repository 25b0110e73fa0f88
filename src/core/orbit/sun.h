#pragma once

#include "orbit/sgp4.h"

// The Sun's position (km) from the Earth's centre at `utc`, seconds since
// 1970, in the equator-of-date frame the element sets' is close to: the
// Astronomical Almanac's low-precision formula, good to 0.01° from 1950 to
// 2050, which moves the shadow's edge by about a second of a pass.
Vector3 SunPosition(double utc);

// Whether a satellite at `satellite` is in sunlight. The shadow is conical:
// the one the Earth, a sphere of its equatorial radius, casts from the Sun's
// centre. Within the penumbra that is where half the Sun's disc is hidden.
bool IsSunlit(const Vector3 &satellite, const Vector3 &sun);
