/*
 * Builds, from a locale, the sign replacements that turn a number as the window shows it into its
 * file form, and checks that a text fits Latin-1 before converting it. The constructor fills
 * m_replacements once; text() applies them, and bytes() then refuses any text with a character
 * above U+00FF.
 */
#include "file_text.h"

#include <algorithm>

namespace {
bool isLatin1(QStringView text)
{
    return std::all_of(text.begin(), text.end(), [](QChar c) { return c.unicode() <= 0xFF; });
}
}

FileTextForm::FileTextForm(const QLocale &locale)
{
    const auto replace = [this](const QString &localeText, const QString &fileText) {
        if (!isLatin1(localeText))
            m_replacements.append({localeText, fileText});
    };
    replace(locale.decimalPoint(), QStringLiteral("."));
    replace(locale.negativeSign(), QStringLiteral("-"));
    // A zero outside the basic plane takes two UTF-16 units: count on from its
    // code point, not from its first unit.
    const QList<uint> zero = locale.zeroDigit().toUcs4();
    for (uint digit = 0; !zero.isEmpty() && digit <= 9; ++digit) {
        const char32_t codePoint = zero.first() + digit;
        replace(QString::fromUcs4(&codePoint, 1), QString(QChar(char16_t(u'0' + digit))));
    }
}

QString FileTextForm::text(QString shown) const
{
    // Each pair replaces every occurrence, in the order the constructor added them: decimal sign,
    // minus sign, then the ten digits.
    for (const auto &[localeText, fileText] : m_replacements)
        shown.replace(localeText, fileText);
    return shown;
}

std::optional<QByteArray> FileTextForm::bytes(const QString &shown) const
{
    return Latin1Bytes(text(shown));
}

std::optional<QByteArray> Latin1Bytes(QStringView text)
{
    if (!isLatin1(text))
        return std::nullopt;
    return text.toLatin1();
}
