/*
 * Translates each TimeOrigin to the word the archive stores and back, through one table searched
 * in order both ways. An unknown value gives "none", and an unknown word gives TimeOrigin::None.
 */
#include "archived_beacon.h"

#include <array>
#include <utility>

namespace {
const std::array<std::pair<TimeOrigin, const char *>, 5> OriginNames = {{
    {TimeOrigin::None, "none"},
    {TimeOrigin::BinaryStamp, "binary stamp"},
    {TimeOrigin::TextStamp, "text stamp"},
    {TimeOrigin::Arrival, "arrival"},
    {TimeOrigin::ExportRow, "export row"},
}};
}

const char *TimeOriginKey(TimeOrigin origin)
{
    for (const auto &[o, name] : OriginNames) {
        if (o == origin)
            return name;
    }
    return "none";
}

QString TimeOriginName(TimeOrigin origin)
{
    return QLatin1String(TimeOriginKey(origin));
}

TimeOrigin TimeOriginFromName(const QString &name)
{
    for (const auto &[o, text] : OriginNames) {
        // The match is exact and case-sensitive, so a word stored with different case or spacing
        // reads back as None.
        if (name == QLatin1String(text))
            return o;
    }
    return TimeOrigin::None;
}
