#include "locale_digits.h"

QString LocaleDigits(const QString &text, const QLocale &locale)
{
    // A zero outside the basic plane takes two UTF-16 units: count on from
    // its code point.
    const char32_t zero = locale.zeroDigit().toUcs4().value(0, U'0');
    if (zero == U'0')
        return text;
    QString shown;
    shown.reserve(text.size());
    for (const QChar c : text) {
        if (c >= u'0' && c <= u'9') {
            const char32_t digit = zero + char32_t(c.unicode() - u'0');
            shown += QString::fromUcs4(&digit, 1);
        } else {
            shown += c;
        }
    }
    return shown;
}
