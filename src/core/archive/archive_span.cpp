#include "archive_span.h"

#include "archived_beacon.h"

#include <QDateTime>
#include <QRegularExpression>
#include <QTimeZone>

namespace {
std::optional<qint64> relative(const QString &text, qint64 nowMsecs)
{
    // A date is not made to wait for the expression to be compiled.
    if (!text.startsWith(QLatin1Char('-')))
        return std::nullopt;
    static const QRegularExpression form(QStringLiteral("^-(\\d{1,6})([mhdw])$"));
    const QRegularExpressionMatch match = form.match(text);
    if (!match.hasMatch())
        return std::nullopt;
    const qint64 count = match.captured(1).toLongLong();
    const QChar unit = match.captured(2).at(0);
    const qint64 minute = 60 * 1000;
    const qint64 size = unit == QLatin1Char('m') ? minute
                        : unit == QLatin1Char('h') ? 60 * minute
                        : unit == QLatin1Char('d') ? 24 * 60 * minute
                                                   : 7 * 24 * 60 * minute;
    return nowMsecs - count * size;
}

std::optional<qint64> absolute(const QString &text)
{
    // Date and time read apart: as a local time, a time of a zone's spring
    // gap would not exist.
    const QString day = text.left(10);
    const QDate date = QDate::fromString(day, QStringLiteral("yyyy-MM-dd"));
    if (!date.isValid())
        return std::nullopt;
    QTime time(0, 0);
    if (text.size() > 10) {
        if (text.at(10) != QLatin1Char('T') && text.at(10) != QLatin1Char(' '))
            return std::nullopt;
        const QString clock = text.mid(11);
        time = QTime::fromString(clock, clock.size() == 5 ? QStringLiteral("HH:mm") : QStringLiteral("HH:mm:ss"));
        if (!time.isValid())
            return std::nullopt;
    }
    return QDateTime(date, time, QTimeZone::utc()).toMSecsSinceEpoch();
}
}

Result<qint64> ReadSpanBound(const QString &text, qint64 nowMsecs)
{
    if (const std::optional<qint64> back = relative(text, nowMsecs))
        return *back;
    if (const std::optional<qint64> at = absolute(text))
        return *at;
    return Failure{QStringLiteral("%1 is no time (2026-03-01, 2026-03-01T12:00 or -7d; UTC)").arg(text), {}, {}};
}

qint64 LastPassStart(const std::vector<ArchivedBeacon> &beacons)
{
    if (beacons.empty())
        return 0;
    size_t first = beacons.size() - 1;
    while (first > 0 && *beacons[first].rxMsecs - *beacons[first - 1].rxMsecs < PassGapMsecs)
        --first;
    return *beacons[first].rxMsecs;
}
