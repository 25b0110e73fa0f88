#include "date_text.h"

#include <QLocale>
#include <QRegularExpression>

#include <cmath>

std::optional<QDateTime> ObcSecondsToDate(double seconds)
{
    if (!(seconds >= 0) || seconds > 4294967295.0 || std::floor(seconds) != seconds)
        return std::nullopt;
    const qint64 whole = qint64(seconds);
    const QDate date = QDate(2000, 1, 1).addDays(whole / SecsPerDay);
    const QTime time = QTime(0, 0).addSecs(int(whole % SecsPerDay));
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
}

// Written digit by digit, without a string per field: the batch program writes
// one for every beacon.
char *WriteDateTime(char *out, unsigned daysSince1970, unsigned secondOfDay, char separator)
{
    const std::chrono::year_month_day date{std::chrono::sys_days(std::chrono::days(daysSince1970))};
    char *p = writeDigits(out, unsigned(int(date.year())), 4);
    *p++ = '-';
    p = writeDigits(p, unsigned(date.month()), 2);
    *p++ = '-';
    p = writeDigits(p, unsigned(date.day()), 2);
    *p++ = separator;
    p = writeDigits(p, secondOfDay / 3600, 2);
    *p++ = ':';
    p = writeDigits(p, secondOfDay / 60 % 60, 2);
    *p++ = ':';
    return writeDigits(p, secondOfDay % 60, 2);
}

char *WriteIsoDateTime(char *out, quint32 obcSeconds)
{
    using namespace std::chrono;
    constexpr auto DaysBefore2000 = (sys_days(2000y / January / 1) - sys_days(1970y / January / 1)).count();
    return WriteDateTime(out, unsigned(obcSeconds / SecsPerDay + DaysBefore2000), unsigned(obcSeconds % SecsPerDay),
                         'T');
}

QByteArray IsoDateTimeText(quint32 obcSeconds)
{
    char text[IsoDateTimeLength];
    WriteIsoDateTime(text, obcSeconds);
    return QByteArray(text, IsoDateTimeLength);
}
