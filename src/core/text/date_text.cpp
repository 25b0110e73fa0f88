#include "date_text.h"

#include <QLocale>
#include <QRegularExpression>

#include <cmath>

std::optional<QDateTime> ObcSecondsToDate(double seconds)
{
    if (!(seconds >= 0) || seconds > 4294967295.0 || std::floor(seconds) != seconds)
        return std::nullopt;
    const qint64 whole = qint64(seconds);
    const QDate date = QDate(2000, 1, 1).addDays(whole / 86400);
    const QTime time = QTime(0, 0).addSecs(int(whole % 86400));
    if (!date.isValid() || !time.isValid())
        return std::nullopt;
    return QDateTime(date, time, Qt::UTC);
}

static QString shortDateFormat(const QLocale &locale)
{
    // A two-digit year is ambiguous for a clock that runs until 2136.
    static const QRegularExpression twoDigitYear(QStringLiteral("(?<!y)yy(?!y)"));
    QString format = locale.dateFormat(QLocale::ShortFormat);
    return format.replace(twoDigitYear, QStringLiteral("yyyy"));
}

static QString longTimeFormat(const QLocale &locale)
{
    // The on-board clock has no zone, so the zone name goes.
    static const QRegularExpression zoneName(QStringLiteral("\\s*\\bt+\\b\\s*"));
    QString format = locale.timeFormat(QLocale::LongFormat);
    return format.replace(zoneName, QStringLiteral(" ")).trimmed();
}

QString DateTimeText(const QDateTime &dateTime)
{
    const QLocale locale;
    QString text = locale.toString(dateTime.date(), shortDateFormat(locale));
    if (dateTime.time() != QTime(0, 0))
        text += QLatin1Char(' ') + locale.toString(dateTime.time(), longTimeFormat(locale));
    // Some locales put a narrow no-break space before AM/PM; keep one plain blank.
    text.replace(QChar(0x202F), QLatin1Char(' '));
    return text;
}

namespace {
char *writeDigits(char *out, unsigned value, int width)
{
    for (int i = width - 1; i >= 0; --i, value /= 10)
        out[i] = char('0' + value % 10);
    return out + width;
}

struct CivilDate
{
    unsigned year, month, day;
};

// The calendar date `days` after 1970-01-01 in the proleptic Gregorian
// calendar: the days are counted in eras of 400 years from 0000-03-01, so that
// the leap day ends each year.
CivilDate civilFromDays(unsigned days)
{
    const unsigned z = days + 719468;
    const unsigned era = z / 146097;
    const unsigned dayOfEra = z - era * 146097;
    const unsigned yearOfEra = (dayOfEra - dayOfEra / 1460 + dayOfEra / 36524 - dayOfEra / 146096) / 365;
    const unsigned dayOfYear = dayOfEra - (365 * yearOfEra + yearOfEra / 4 - yearOfEra / 100);
    const unsigned monthFromMarch = (5 * dayOfYear + 2) / 153;
    const unsigned day = dayOfYear - (153 * monthFromMarch + 2) / 5 + 1;
    const unsigned month = monthFromMarch < 10 ? monthFromMarch + 3 : monthFromMarch - 9;
    return {yearOfEra + era * 400 + (month <= 2 ? 1u : 0u), month, day};
}
}

// Written digit by digit, without a date object: the batch program writes one
// for every beacon.
char *WriteIsoDateTime(char *out, quint32 obcSeconds)
{
    constexpr unsigned DaysBefore2000 = 10957;   // 1970-01-01 to 2000-01-01
    const unsigned secondOfDay = obcSeconds % 86400;
    const CivilDate date = civilFromDays(obcSeconds / 86400 + DaysBefore2000);
    char *p = writeDigits(out, date.year, 4);
    *p++ = '-';
    p = writeDigits(p, date.month, 2);
    *p++ = '-';
    p = writeDigits(p, date.day, 2);
    *p++ = 'T';
    p = writeDigits(p, secondOfDay / 3600, 2);
    *p++ = ':';
    p = writeDigits(p, secondOfDay / 60 % 60, 2);
    *p++ = ':';
    return writeDigits(p, secondOfDay % 60, 2);
}

QByteArray IsoDateTimeText(quint32 obcSeconds)
{
    char text[IsoDateTimeLength];
    WriteIsoDateTime(text, obcSeconds);
    return QByteArray(text, IsoDateTimeLength);
}
