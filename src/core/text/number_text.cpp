#include "number_text.h"

#include "locale_digits.h"

#include <QLocale>

#include <charconv>

namespace {
// Format as the C locale does and swap the decimal separator and the digits:
// that keeps the plain "-" and leaves out any grouping, whatever the locale
// does with them. std::to_chars is exact and several times faster than a general
// formatter, which matters for a CSV file of millions of values.
QString formatted(double value, std::chars_format format, int precision)
{
    char text[64];
    const std::to_chars_result result = std::to_chars(text, text + sizeof text, value, format, precision);
    QString number = QString::fromLatin1(text, result.ptr - text);
    if (number == QLatin1String("-0.00"))
        number.remove(0, 1);   // a tiny negative value rounds to plain zero
    const QLocale locale;
    const QString point = locale.decimalPoint();
    if (point != QLatin1String("."))
        number.replace(QLatin1Char('.'), point);
    return LocaleDigits(number, locale);
}
}

QString NumberText(double value)
{
    if (value == 0)
        return QStringLiteral("0");   // also for -0
    return formatted(value, std::chars_format::general, 15);
}

QString TwoDecimalText(double value)
{
    return formatted(value, std::chars_format::fixed, 2);
}
