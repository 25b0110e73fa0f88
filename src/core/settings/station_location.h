#pragma once

#include <QString>

#include <optional>

// "48.1,-11.5": latitude and longitude in decimal degrees, north and east
// positive, within -90..90 and -180..180; or a Maidenhead locator, "JO62qm",
// which stands for the centre of its square.
struct Location
{
    double latitude;
    double longitude;
};
std::optional<Location> ParseLocation(const QString &text);
