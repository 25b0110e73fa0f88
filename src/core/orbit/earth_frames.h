#pragma once

#include "orbit/sgp4.h"

// A place on or above the WGS-84 ellipsoid.
struct Geodetic
{
    double latitude = 0;    // degrees, north positive
    double longitude = 0;   // degrees, east positive, -180..180
    double altitude = 0;    // km above the ellipsoid
};

// The Greenwich mean sidereal angle (the 1982 model the element sets' frame
// is defined by) at `utc`, seconds since 1970, in radians. UT1 is taken as
// UTC: the second or less between them moves a point by at most half a
// kilometre, and the program has no table of it.
double GreenwichSiderealAngle(double utc);

// The Earth-fixed position (km) of a position in the sets' frame at `utc`;
// the pole's wander, a few metres, is left out.
Vector3 TemeToEarthFixed(const Vector3 &teme, double utc);

Geodetic EarthFixedToGeodetic(const Vector3 &earthFixed);
Vector3 GeodeticToEarthFixed(const Geodetic &place);

// Where a point is seen from a station: elevation above the ellipsoid's
// horizon and azimuth from north through east, in degrees, range in km.
struct LookAngles
{
    double elevation = 0;
    double azimuth = 0;
    double range = 0;
};

// A station, its position and horizon worked out once.
class Observer
{
public:
    explicit Observer(const Geodetic &place);

    LookAngles look(const Vector3 &earthFixed) const;
    const Geodetic &place() const { return m_place; }

private:
    Geodetic m_place;
    Vector3 m_position;
    Vector3 m_east;
    Vector3 m_north;
    Vector3 m_up;
};
