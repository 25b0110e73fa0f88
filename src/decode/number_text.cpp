#include "number_text.h"

#include <QLocale>

// Format in the C locale and swap only the decimal separator: that keeps the
// plain "-" and leaves out any grouping, whatever the locale does with them.
static QString withLocaleDecimal(QString text)
{
    const QString point = QLocale().decimalPoint();
    if (point != QLatin1String("."))
        text.replace(QLatin1Char('.'), point);
    return text;
}

QString NumberText(double value)
{
    if (value == 0)
        return QStringLiteral("0");   // also for -0
    return withLocaleDecimal(QString::number(value, 'g', 15));
}

QString TwoDecimalText(double value)
{
    QString text = QString::number(value, 'f', 2);
    if (text == QLatin1String("-0.00"))
        text.remove(0, 1);
    return withLocaleDecimal(text);
}
