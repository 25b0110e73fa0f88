/*
 * Gives the Sun's geocentric position from a low-precision series in days since J2000. It also
 * tests for shadow along a line of sight: a satellite is sunlit unless the Earth's sphere blocks
 * the straight line from it to the Sun's centre.
 */
#include "sun.h"

#include <cmath>
#include <numbers>

namespace {
constexpr double Radians = std::numbers::pi / 180;
constexpr double AstronomicalUnit = 149597870.7;   // km
constexpr double EarthRadius = 6378.137;
constexpr double J2000 = 946728000;   // 2000-01-01 12:00 in seconds since 1970
}

Vector3 SunPosition(double utc)
{
    // At utc = J2000, days is 0, the mean longitude is 280.460° and the mean anomaly 357.528°.
    // Both grow by about 0.9856° a day.
    const double days = (utc - J2000) / 86400;
    const double meanLongitude = 280.460 + 0.9856474 * days;
    const double meanAnomaly = (357.528 + 0.9856003 * days) * Radians;
    const double longitude = (meanLongitude + 1.915 * std::sin(meanAnomaly) + 0.020 * std::sin(2 * meanAnomaly))
        * Radians;
    const double obliquity = (23.439 - 0.0000004 * days) * Radians;
    const double distance = (1.00014 - 0.01671 * std::cos(meanAnomaly) - 0.00014 * std::cos(2 * meanAnomaly))
        * AstronomicalUnit;
    // Rotates the ecliptic longitude into equatorial axes about x by the obliquity, with the
    // ecliptic latitude taken as zero.
    return {distance * std::cos(longitude), distance * std::cos(obliquity) * std::sin(longitude),
            distance * std::sin(obliquity) * std::sin(longitude)};
}

bool IsSunlit(const Vector3 &satellite, const Vector3 &sun)
{
    Vector3 toSun = {sun[0] - satellite[0], sun[1] - satellite[1], sun[2] - satellite[2]};
    const double length = std::sqrt(toSun[0] * toSun[0] + toSun[1] * toSun[1] + toSun[2] * toSun[2]);
    for (double &c : toSun)
        c /= length;
    // The ray towards the Sun's centre: hidden when it passes closer to the
    // Earth's centre than its radius, on the far side of the satellite.
    const double along = -(satellite[0] * toSun[0] + satellite[1] * toSun[1] + satellite[2] * toSun[2]);
    // If along is 0 or less, the Earth's centre lies behind the satellite as seen towards the Sun,
    // so nothing can block the ray.
    if (along <= 0)
        return true;
    double closest = 0;
    for (size_t i = 0; i < 3; ++i) {
        const double c = satellite[i] + along * toSun[i];
        closest += c * c;
    }
    // Compares squared distances in km, so no square root is needed.
    return closest > EarthRadius * EarthRadius;
}
