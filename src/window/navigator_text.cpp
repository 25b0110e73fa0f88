/*
 * Formats the navigator's position box and the beacon count, both passed through LocaleDigits. In
 * a right-to-left locale the position text is wrapped as one isolated left-to-right run.
 */
#include "navigator_text.h"

#include "text/locale_digits.h"

namespace {
constexpr QChar LeftToRightIsolate(0x2066);
constexpr QChar PopDirectionalIsolate(0x2069);
constexpr QChar LeftToRightMark(0x200E);
}

QString NavigatorText(int position, int maximum, const QLocale &locale)
{
    const QString shownPosition = LocaleDigits(QString::number(position), locale);
    const QString shownMaximum = LocaleDigits(QString::number(maximum), locale);
    if (locale.textDirection() != Qt::RightToLeft)
        return QLatin1Char('#') + shownPosition + QLatin1String(" / ") + shownMaximum;
    return LeftToRightIsolate + QLatin1Char('#') + shownPosition + LeftToRightMark + QLatin1String(" / ") + shownMaximum
           + PopDirectionalIsolate;
}

QString BeaconCountText(qsizetype count, const QLocale &locale)
{
    // Only a count of exactly 1 takes the singular, so 0 gives "0 beacons". The digits are
    // converted after the words are built.
    const QString text = count == 1 ? QStringLiteral("1 beacon") : QStringLiteral("%1 beacons").arg(count);
    return LocaleDigits(text, locale);
}
