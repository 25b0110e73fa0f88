#pragma once

#include <QString>

#include <optional>

// A Maidenhead locator, as radio amateurs give where a station stands: a
// field of two letters A to R (20 by 10 degrees), a square of two digits
// (2 by 1), a subsquare of two letters A to X (5 by 2.5 minutes) and an
// extended square of two digits (30 by 15 seconds); 4, 6 or 8 characters, in
// any letter case: "JO62", "JO62qm", "JO62qm52".
struct LocatorCentre
{
    double latitude;    // degrees, north positive
    double longitude;   // degrees, east positive
};

// The centre of the locator's smallest square; nothing for any other text.
std::optional<LocatorCentre> ParseMaidenheadLocator(const QString &text);
