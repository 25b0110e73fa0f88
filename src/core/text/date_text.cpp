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

namespace {
// Stands for the zone in the time text until it is cut out: a private-use
// character, which no locale's text holds.
constexpr char16_t ZoneMark = 0xE000;

// The long time format with its zone field (a run of "t" outside quotes)
// marked. A "B" outside quotes is the locale data's flexible day period,
// which Qt's formats do not know and would print as a letter: it becomes
// AM/PM.
QString markedTimeFormat(const QLocale &locale)
{
    const QString format = locale.timeFormat(QLocale::LongFormat);
    QString marked;
    bool quoted = false;
    for (qsizetype i = 0; i < format.size(); ++i) {
        const QChar c = format[i];
        if (c == u'\'')
            quoted = !quoted;   // "''", a quote, turns it twice
        if (quoted || c == u'\'' || (c != u't' && c != u'B'))
            marked += c;
        else if (i == 0 || format[i - 1] != c)
            marked += c == u't' ? QString(QChar(ZoneMark)) : QStringLiteral("AP");
    }
    return marked;
}

// The on-board clock has no zone: the zone goes, with the brackets around it
// or the blanks and commas that part it from the rest.
QString timeWithoutZone(const QLocale &locale, QTime time)
{
    static const QRegularExpression bracketed(
        QStringLiteral("\\s*[(\\[{\uFF08\uFF3B]\\s*\uE000\\s*[)\\]}\uFF09\uFF3D]"),
        QRegularExpression::UseUnicodePropertiesOption);
    static const QRegularExpression separated(QStringLiteral("[\\s,\u060C]*\uE000[\\s,\u060C]*"),
                                              QRegularExpression::UseUnicodePropertiesOption);
    QString text = locale.toString(time, markedTimeFormat(locale));
    text.replace(bracketed, QString());
    text.replace(separated, QStringLiteral(" "));
    return text.trimmed();
}
}

QString DateTimeText(const QDateTime &dateTime)
{
    const QLocale locale;
    QString text = locale.toString(dateTime.date(), shortDateFormat(locale));
    if (dateTime.time() != QTime(0, 0))
        text += QLatin1Char(' ') + timeWithoutZone(locale, dateTime.time());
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
char *WriteDateTime(char *out, unsigned daysSince1970, unsigned secondOfDay, char separator)
{
    const CivilDate date = civilFromDays(daysSince1970);
    char *p = writeDigits(out, date.year, 4);
    *p++ = '-';
    p = writeDigits(p, date.month, 2);
    *p++ = '-';
    p = writeDigits(p, date.day, 2);
    *p++ = separator;
    p = writeDigits(p, secondOfDay / 3600, 2);
    *p++ = ':';
    p = writeDigits(p, secondOfDay / 60 % 60, 2);
    *p++ = ':';
    return writeDigits(p, secondOfDay % 60, 2);
}

char *WriteIsoDateTime(char *out, quint32 obcSeconds)
{
    constexpr unsigned DaysBefore2000 = 10957;   // 1970-01-01 to 2000-01-01
    return WriteDateTime(out, obcSeconds / 86400 + DaysBefore2000, obcSeconds % 86400, 'T');
}

QByteArray IsoDateTimeText(quint32 obcSeconds)
{
    char text[IsoDateTimeLength];
    WriteIsoDateTime(text, obcSeconds);
    return QByteArray(text, IsoDateTimeLength);
}
