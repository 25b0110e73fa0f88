/*
 * Turns LOCATION text into latitude and longitude, first as a Maidenhead locator, else as two
 * comma-separated decimal degrees; any other text yields nothing.
 */
#include "station_location.h"

#include "settings/maidenhead_locator.h"

#include <QStringList>

#include <cmath>

namespace {
// A number in the C locale's form whatever the user's: "-11.5".
std::optional<double> degrees(const QString &text, double limit)
{
    bool ok = false;
    const double value = text.trimmed().toDouble(&ok);
    // Rejects non-numbers, NaN, infinities and magnitudes beyond the limit: "91" fails as a
    // latitude, while "-90" passes.
    if (!ok || !std::isfinite(value) || std::abs(value) > limit)
        return std::nullopt;
    return value;
}
}

std::optional<Location> ParseLocation(const QString &text)
{
    if (const std::optional<LocatorCentre> centre = ParseMaidenheadLocator(text.trimmed()))
        return Location{centre->latitude, centre->longitude};
    const QStringList parts = text.split(QLatin1Char(','));
    if (parts.size() != 2)
        return std::nullopt;
    const std::optional<double> latitude = degrees(parts[0], 90);
    const std::optional<double> longitude = degrees(parts[1], 180);
    if (!latitude || !longitude)
        return std::nullopt;
    return Location{*latitude, *longitude};
}
