#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QString>

#include <chrono>
#include <optional>

// A day of the clocks that count from an epoch.
constexpr qint64 SecsPerDay = std::chrono::seconds(std::chrono::days(1)).count();
constexpr qint64 MsecsPerDay = std::chrono::milliseconds(std::chrono::days(1)).count();

// 2000-01-01 00:00:00 plus `seconds`, as a plain calendar value (no zone, no
// daylight saving); nothing when no date-time can be formed.
std::optional<QDateTime> ObcSecondsToDate(double seconds);

// The locale's general date-time form: short date with a four-digit year, a
// blank and the long time without a zone name; the date alone at midnight.
QString DateTimeText(const QDateTime &dateTime);

// "YYYY-MM-DD", `separator` and "HH:MM:SS" for the day `daysSince1970` after
// 1970-01-01 (up to the year 9999) and the second of that day; writes
// IsoDateTimeLength bytes to `out` and returns their end.
char *WriteDateTime(char *out, unsigned daysSince1970, unsigned secondOfDay, char separator);

// The on-board time `obcSeconds` after 2000-01-01 00:00:00 as ISO 8601
// without a zone, in ASCII: "2017-06-21T12:00:00", the same date-time as
// ObcSecondsToDate's. WriteIsoDateTime writes its IsoDateTimeLength bytes
// to `out` and returns their end.
constexpr qsizetype IsoDateTimeLength = 19;
char *WriteIsoDateTime(char *out, quint32 obcSeconds);
QByteArray IsoDateTimeText(quint32 obcSeconds);
