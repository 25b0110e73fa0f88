#pragma once

#include "station_identity.h"

#include <QByteArray>
#include <QByteArrayView>

// What a telemetry server of the Simple Downlink Share Convention is sent
// for one frame: an HTTP POST whose body is this form.

// "2017-06-21T12:00:00.000Z": UTC, always with milliseconds.
QByteArray SidsTimestamp(qint64 msecsSinceEpoch);

// "11.5W", "48.1N": the absolute value, then the hemisphere.
QByteArray SidsLongitude(double degrees);
QByteArray SidsLatitude(double degrees);

// The body, application/x-www-form-urlencoded: noradID, source, timestamp,
// frame (upper-case hex), locator=longLat, longitude, latitude, version.
// `frame` is the frame as heard, without its KISS command byte.
QByteArray SidsFormBody(const StationIdentity &station, QByteArrayView frame, qint64 receivedMsecs);

// A form value: letters, digits and "-._~" as they are, a blank as "+",
// every other byte of the UTF-8 as %XX.
QByteArray FormEncoded(const QString &value);
