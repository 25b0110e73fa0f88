/*
 * Converts positions between the element sets' frame, Earth-fixed Cartesian coordinates and
 * latitude, longitude and height on the WGS-84 ellipsoid, and gives a station's look angles.
 * TemeToEarthFixed rotates by the sidereal angle, and the two geodetic functions convert in
 * opposite directions. Observer works out its Earth-fixed position and its east, north and up unit
 * vectors once, so each look() needs only three dot products.
 */
#include "earth_frames.h"

#include <cmath>
#include <numbers>

namespace {
// Multiplying converts radians to degrees; dividing converts degrees to radians.
constexpr double Degrees = 180 / std::numbers::pi;
constexpr double TwoPi = 2 * std::numbers::pi;
// WGS-84.
constexpr double EquatorialRadius = 6378.137;
constexpr double Flattening = 1 / 298.257223563;
// The first eccentricity squared, e² = f(2 − f), about 0.00669.
constexpr double EccentricitySquared = Flattening * (2 - Flattening);
// 2000-01-01 12:00, the epoch of the sidereal time's polynomial, in seconds
// since 1970.
constexpr double J2000 = 946728000;

double dot(const Vector3 &a, const Vector3 &b)
{
    return a[0] * b[0] + a[1] * b[1] + a[2] * b[2];
}
}

double GreenwichSiderealAngle(double utc)
{
    // Julian centuries since J2000: 86400 seconds a day and 36525 days a century.
    const double centuries = (utc - J2000) / 86400 / 36525;
    // Sidereal time in seconds of time as a polynomial in centuries; 876600 hours times 3600 is
    // the whole turns per century expressed in seconds.
    const double seconds = ((-6.2e-6 * centuries + 0.093104) * centuries + (876600.0 * 3600 + 8640184.812866))
            * centuries
        + 67310.54841;
    // There are 240 seconds of time per degree (86400 / 360). fmod keeps the angle within one
    // turn, and a negative result, for times before J2000, is lifted by 2π.
    double angle = std::fmod(seconds / 240 / Degrees, TwoPi);
    if (angle < 0)
        angle += TwoPi;
    return angle;
}

Vector3 TemeToEarthFixed(const Vector3 &teme, double utc)
{
    const double angle = GreenwichSiderealAngle(utc);
    const double c = std::cos(angle);
    const double s = std::sin(angle);
    // Rotates about the z axis by the sidereal angle into the Earth's frame; z is unchanged.
    return {c * teme[0] + s * teme[1], -s * teme[0] + c * teme[1], teme[2]};
}

Geodetic EarthFixedToGeodetic(const Vector3 &p)
{
    // Bowring's formula: one step from the parametric latitude is within a
    // millimetre from the ground to thousands of kilometres up, without the
    // rounds of trigonometry an iteration takes.
    constexpr double b = EquatorialRadius * (1 - Flattening);
    constexpr double secondEccentricitySquared = EccentricitySquared / ((1 - Flattening) * (1 - Flattening));
    const double z = p[2];
    const double across = std::hypot(p[0], p[1]);
    const double parametric = std::atan2(z * EquatorialRadius, across * b);   // over the pole too
    const double cosParametric = std::cos(parametric);
    const double sinParametric = std::sin(parametric);
    const double latitude = std::atan2(z + secondEccentricitySquared * b * sinParametric * sinParametric * sinParametric,
                                       across - EccentricitySquared * EquatorialRadius * cosParametric * cosParametric
                                               * cosParametric);
    const double s = std::sin(latitude);
    const double c = std::cos(latitude);
    const double n = EquatorialRadius / std::sqrt(1 - EccentricitySquared * s * s);
    // For a point on the ellipsoid at latitude φ with normal radius N, across·cosφ + z·sinφ equals
    // a²/N, so what is left over is the height along the normal.
    const double height = across * c + z * s - EquatorialRadius * EquatorialRadius / n;
    // atan2 gives longitude within -180..180.
    return {latitude * Degrees, std::atan2(p[1], p[0]) * Degrees, height};
}

Vector3 GeodeticToEarthFixed(const Geodetic &place)
{
    const double latitude = place.latitude / Degrees;
    const double longitude = place.longitude / Degrees;
    const double s = std::sin(latitude);
    const double n = EquatorialRadius / std::sqrt(1 - EccentricitySquared * s * s);
    const double across = (n + place.altitude) * std::cos(latitude);
    // z uses N(1 − e²) because the normal through the point meets the axis off the centre.
    return {across * std::cos(longitude), across * std::sin(longitude),
            (n * (1 - EccentricitySquared) + place.altitude) * s};
}

Observer::Observer(const Geodetic &place) : m_place(place), m_position(GeodeticToEarthFixed(place))
{
    const double latitude = place.latitude / Degrees;
    const double longitude = place.longitude / Degrees;
    const double sf = std::sin(latitude);
    const double cf = std::cos(latitude);
    const double sl = std::sin(longitude);
    const double cl = std::cos(longitude);
    // At latitude 0 and longitude 0, east is the y axis, north is z and up is x.
    m_east = {-sl, cl, 0};
    m_north = {-sf * cl, -sf * sl, cf};
    m_up = {cf * cl, cf * sl, sf};
}

LookAngles Observer::look(const Vector3 &earthFixed) const
{
    const Vector3 d = {earthFixed[0] - m_position[0], earthFixed[1] - m_position[1], earthFixed[2] - m_position[2]};
    const double east = dot(d, m_east);
    const double north = dot(d, m_north);
    const double up = dot(d, m_up);
    // atan2(east, north) gives 90 due east; negative values, on the west side, are lifted into
    // 0..360.
    double azimuth = std::atan2(east, north) * Degrees;
    if (azimuth < 0)
        azimuth += 360;
    return {std::atan2(up, std::hypot(east, north)) * Degrees, azimuth, std::sqrt(dot(d, d))};
}
