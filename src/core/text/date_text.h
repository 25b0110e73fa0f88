#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QString>

#include <optional>

// 2000-01-01 00:00:00 plus `seconds`, as a plain calendar value (no zone, no
// daylight saving); nothing when no date-time can be formed.
std::optional<QDateTime> ObcSecondsToDate(double seconds);

// The locale's general date-time form: short date with a four-digit year, a
// blank and the long time without a zone name; the date alone at midnight.
QString DateTimeText(const QDateTime &dateTime);

// "2017-06-21T12:00:00": ISO 8601 without a zone, in ASCII.
QByteArray IsoDateTimeText(const QDateTime &dateTime);
