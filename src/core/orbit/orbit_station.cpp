/*
 * Turns conf.ini's location, altitude and minimum-elevation texts into an OrbitStation. An absent
 * or empty LOCATION gives no station and no failure. A value that is present but invalid fails
 * with a message naming its key and quoting its text. ALTITUDE and MIN_ELEVATION keep their
 * defaults when absent or empty.
 */
#include "orbit_station.h"

#include "settings/settings_file.h"
#include "settings/station_location.h"

#include <cmath>

namespace {
// A number in the C locale's form within `low`..`high`.
std::optional<double> within(const QString &text, double low, double high)
{
    bool ok = false;
    const double value = text.trimmed().toDouble(&ok);
    if (!ok || !std::isfinite(value) || value < low || value > high)
        return std::nullopt;
    return value;
}

Failure wrong(const QString &key, const QString &what, const QString &value)
{
    return Failure(QStringLiteral("%1 in conf.ini is not %2: \"%3\"").arg(key, what, value), QString(), QString());
}
}

Result<std::optional<OrbitStation>> ReadOrbitStation(const SettingsValues &settings)
{
    if (!settings.location || settings.location->isEmpty())
        return std::optional<OrbitStation>();
    const std::optional<Location> location = ParseLocation(*settings.location);
    if (!location)
        return wrong(QStringLiteral("LOCATION"),
                     QStringLiteral("a Maidenhead locator nor LAT,LON in degrees within -90..90 and -180..180"),
                     *settings.location);
    OrbitStation station;
    // Altitude starts at 0, the surface of the ellipsoid.
    station.place = {location->latitude, location->longitude, 0};
    if (settings.altitude && !settings.altitude->isEmpty()) {
        const std::optional<double> metres = within(*settings.altitude, -500, 9000);
        if (!metres)
            return wrong(QStringLiteral("ALTITUDE"), QStringLiteral("metres within -500..9000"), *settings.altitude);
        // Geodetic altitude is in km, so 250 m becomes 0.25.
        station.place.altitude = *metres / 1000;
    }
    if (settings.minElevation && !settings.minElevation->isEmpty()) {
        const std::optional<double> degrees = within(*settings.minElevation, -5, 89);
        if (!degrees)
            return wrong(QStringLiteral("MIN_ELEVATION"), QStringLiteral("degrees within -5..89"),
                         *settings.minElevation);
        station.minElevation = *degrees;
    }
    return std::optional(station);
}
