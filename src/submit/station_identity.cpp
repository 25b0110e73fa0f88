/*
 * Turns the station's three texts into a StationIdentity, or into a failure that names the parts
 * in the caller's wording. Missing parts are gathered and reported together. Only when all three
 * are present is each checked in turn: the catalogue number, then the call sign, then the
 * location. The first bad part ends the check.
 */
#include "station_identity.h"

#include <QStringList>

#include <cmath>

namespace {
// A call sign goes out as it is typed: no blank or control character that a
// server would file under another name.
bool isCallsign(const QString &text)
{
    // At most 32 characters, and each must be printable ASCII other than blank; 0x20 and below,
    // and 0x7F and above, are refused.
    if (text.isEmpty() || text.size() > 32)
        return false;
    for (const QChar c : text) {
        if (c.unicode() <= 0x20 || c.unicode() >= 0x7F)
            return false;
    }
    return true;
}

bool isNorad(const QString &text)
{
    // One to nine characters, each a digit from 0 to 9, so a sign or a blank fails.
    if (text.isEmpty() || text.size() > 9)
        return false;
    for (const QChar c : text) {
        if (c < u'0' || c > u'9')
            return false;
    }
    return true;
}
}

Result<StationIdentity> ReadStationIdentity(const StationTexts &texts, const StationWording &wording)
{
    QStringList missing;
    if (!texts.norad || texts.norad->isEmpty())
        missing << wording.norad;
    if (!texts.callsign || texts.callsign->isEmpty())
        missing << wording.callsign;
    if (!texts.location || texts.location->isEmpty())
        missing << wording.location;
    if (!missing.isEmpty()) {
        // After takeLast the list is empty when one part was missing, which gives a bare name and
        // "is"; two missing give "--callsign and --location are missing", and three give "--norad,
        // --callsign and --location".
        const QString last = missing.takeLast();
        const QString names = missing.isEmpty() ? last : missing.join(QStringLiteral(", ")) + QStringLiteral(" and ") + last;
        return Failure{QStringLiteral("%1: %2 %3 missing%4")
                           .arg(wording.need, names, missing.isEmpty() ? QStringLiteral("is") : QStringLiteral("are"),
                                wording.where),
                       {}, {}};
    }
    if (!isNorad(*texts.norad))
        return Failure{QStringLiteral("%1 takes the satellite's catalogue number, not %2").arg(wording.norad, *texts.norad), {}, {}};
    if (!isCallsign(*texts.callsign)) {
        return Failure{
            QStringLiteral("%1 takes a call sign without blanks, not \"%2\"").arg(wording.callsign, *texts.callsign), {}, {}};
    }
    const std::optional<Location> location = ParseLocation(*texts.location);
    if (!location) {
        return Failure{QStringLiteral("%1 takes LAT,LON in decimal degrees, north and east positive, or a "
                                      "Maidenhead locator, not \"%2\"")
                           .arg(wording.location, *texts.location),
                       {}, {}};
    }
    return StationIdentity{*texts.norad, *texts.callsign, location->latitude, location->longitude};
}
