#pragma once

#include "result/result.h"
#include "settings/station_location.h"

#include <QString>

#include <optional>

// Who submits frames, and from where: what a telemetry server files each
// frame under.
struct StationIdentity
{
    QString noradId;    // the satellite's catalogue number, digits
    QString callsign;   // the station's
    double latitude = 0;    // degrees, north positive
    double longitude = 0;   // degrees, east positive
};

// The identity as given on the command line or in conf.ini, each part
// possibly missing.
struct StationTexts
{
    std::optional<QString> norad;
    std::optional<QString> callsign;
    std::optional<QString> location;   // "LAT,LON" or a Maidenhead locator
};

// How the messages name the parts: by their options on the command line,
// by their fields in a window.
struct StationWording
{
    QString need = QStringLiteral("--submit needs the station");
    QString norad = QStringLiteral("--norad");
    QString callsign = QStringLiteral("--callsign");
    QString location = QStringLiteral("--location");
    QString url = QStringLiteral("--submit-url");
    QString where = QStringLiteral(" (on the command line or in conf.ini)");
};

// The identity the texts make; when a part is missing or wrong, the failure
// says which ("--callsign and --location are missing").
Result<StationIdentity> ReadStationIdentity(const StationTexts &texts,
                                            const StationWording &wording = StationWording());

