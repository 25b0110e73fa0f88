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
char *writeDigits(char *out, int value, int width)
{
    for (int i = width - 1; i >= 0; --i, value /= 10)
        out[i] = char('0' + value % 10);
    return out + width;
}
}

// Written digit by digit: the batch program prints one for every beacon.
QByteArray IsoDateTimeText(const QDateTime &dateTime)
{
    int year, month, day;
    dateTime.date().getDate(&year, &month, &day);
    const QTime time = dateTime.time();
    char text[19];
    char *p = writeDigits(text, year, 4);
    *p++ = '-';
    p = writeDigits(p, month, 2);
    *p++ = '-';
    p = writeDigits(p, day, 2);
    *p++ = 'T';
    p = writeDigits(p, time.hour(), 2);
    *p++ = ':';
    p = writeDigits(p, time.minute(), 2);
    *p++ = ':';
    writeDigits(p, time.second(), 2);
    return QByteArray(text, sizeof text);
}
