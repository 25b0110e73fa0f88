/*
 * Builds the form sent to a Simple Downlink Share Convention server for one frame. SidsFormBody
 * puts eight fields in a fixed order and passes each value through FormEncoded. The timestamp
 * comes from SidsTimestamp, and each coordinate comes from degreesText followed by a hemisphere
 * letter.
 */
#include "sids_form.h"

#include "quendar_version.h"

#include <QByteArrayList>
#include <QString>

#include <charconv>
#include <chrono>
#include <cmath>
#include <cstdio>

QByteArray SidsTimestamp(qint64 msecsSinceEpoch)
{
    using namespace std::chrono;
    const sys_time<milliseconds> instant{milliseconds(msecsSinceEpoch)};
    // The day is floored, not truncated, so a time before 1970 still gives a time of day from 0 to
    // 23:59:59.999; -1 ms gives 1969-12-31T23:59:59.999Z.
    const sys_days day = floor<days>(instant);
    const year_month_day date{day};
    const hh_mm_ss<milliseconds> time{instant - day};
    char text[40];
    const int length = std::snprintf(text, sizeof text, "%04d-%02u-%02uT%02d:%02d:%02d.%03dZ", int(date.year()),
                                     unsigned(date.month()), unsigned(date.day()), int(time.hours().count()),
                                     int(time.minutes().count()), int(time.seconds().count()),
                                     int(time.subseconds().count()));
    return QByteArray(text, length);
}

namespace {
// The shortest digits that read back to the same degrees, never with an
// exponent, and a whole number with ".0" as station software writes it.
QByteArray degreesText(double value)
{
    char text[64];
    // The sign is dropped here and given by the letter instead: -11.5 becomes "11.5", and 48 comes
    // out as "48", which becomes "48.0" below.
    const auto end = std::to_chars(text, text + sizeof text, std::abs(value), std::chars_format::fixed).ptr;
    QByteArray digits(text, end - text);
    if (!digits.contains('.'))
        digits += ".0";
    return digits;
}
}

QByteArray SidsLongitude(double degrees)
{
    // -0.0 compares >= 0, so it is written "0.0E".
    return degreesText(degrees) + (degrees >= 0 ? 'E' : 'W');
}

QByteArray SidsLatitude(double degrees)
{
    return degreesText(degrees) + (degrees >= 0 ? 'N' : 'S');
}

QByteArray FormEncoded(const QString &value)
{
    static const char hex[] = "0123456789ABCDEF";
    QByteArray out;
    for (const char c : value.toUtf8()) {
        // Taken as unsigned, a UTF-8 byte above 0x7F indexes hex by its two halves, so "a b/é"
        // becomes "a+b%2F%C3%A9".
        const auto b = static_cast<unsigned char>(c);
        if ((b >= 'A' && b <= 'Z') || (b >= 'a' && b <= 'z') || (b >= '0' && b <= '9') || b == '-' || b == '.'
            || b == '_' || b == '~')
            out += c;
        else if (b == ' ')
            out += '+';
        else
            out += '%' + QByteArray(1, hex[b >> 4]) + hex[b & 0xF];
    }
    return out;
}

QByteArray SidsFormBody(const StationIdentity &station, QByteArrayView frame, qint64 receivedMsecs)
{
    const auto field = [](const char *name, const QString &value) {
        return QByteArray(name) + '=' + FormEncoded(value);
    };
    // The frame is turned to hex first, and hex digits pass FormEncoded unchanged.
    const QByteArrayList fields = {
        field("noradID", station.noradId),
        field("source", station.callsign),
        field("timestamp", QString::fromLatin1(SidsTimestamp(receivedMsecs))),
        field("frame", QString::fromLatin1(frame.toByteArray().toHex().toUpper())),
        field("locator", QStringLiteral("longLat")),
        field("longitude", QString::fromLatin1(SidsLongitude(station.longitude))),
        field("latitude", QString::fromLatin1(SidsLatitude(station.latitude))),
        field("version", QStringLiteral("quendar-" QUENDAR_VERSION)),
    };
    return fields.join('&');
}
