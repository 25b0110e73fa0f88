/*
 * Frames journal lines as text, a star and a CRC-32 in eight hex digits, and checks them on
 * reading. It also parses the fields of a checked text: split at single blanks, strict unsigned
 * decimals and upper-case hex. Each reader rejects by returning nullopt or false, never by
 * throwing.
 */
#include "crc_checked_line.h"

#include <charconv>
#include <limits>

namespace {
constexpr qsizetype CheckLength = 9;   // "*" and eight hex digits

// The reflected polynomial 0xEDB88320, with start and final inversion, is the common CRC-32 of
// zlib. The mask 0u - (crc & 1) is all ones for an odd crc and zero otherwise, so the step needs
// no branch.
quint32 crc32(QByteArrayView bytes)
{
    quint32 crc = 0xFFFFFFFF;
    for (const char c : bytes) {
        crc ^= static_cast<unsigned char>(c);
        for (int bit = 0; bit < 8; ++bit)
            crc = (crc >> 1) ^ (0xEDB88320 & (0u - (crc & 1)));
    }
    return ~crc;
}
}

QByteArray CrcCheckedLine(QByteArrayView text)
{
    // QByteArray::number gives lower-case hex without leading zeros; rightJustified pads it, so
    // 0x1A2B becomes "00001a2b".
    return text.toByteArray() + '*' + QByteArray::number(crc32(text), 16).rightJustified(8, '0') + '\n';
}

std::optional<QByteArrayView> CrcCheckedText(QByteArrayView line)
{
    // Requiring more than nine bytes rejects a line with an empty text before the star.
    if (line.size() <= CheckLength || line[line.size() - CheckLength] != '*')
        return std::nullopt;
    const QByteArrayView text = line.first(line.size() - CheckLength);
    const QByteArrayView check = line.last(CheckLength - 1);
    quint32 expected = 0;
    // Eight hex digits cannot overflow a quint32. The end check rejects anything that stops the
    // digits early.
    const auto [end, error] = std::from_chars(check.data(), check.data() + check.size(), expected, 16);
    if (error != std::errc() || end != check.data() + check.size() || expected != crc32(text))
        return std::nullopt;
    return text;
}

QList<QByteArrayView> SplitFields(QByteArrayView text)
{
    QList<QByteArrayView> fields;
    qsizetype start = 0;
    // Running i up to size() closes the last field, so "" gives one empty field and "a  b" gives
    // "a", "", "b".
    for (qsizetype i = 0; i <= text.size(); ++i) {
        if (i == text.size() || text[i] == ' ') {
            fields.append(text.sliced(start, i - start));
            start = i + 1;
        }
    }
    return fields;
}

std::optional<quint64> ReadUnsigned(QByteArrayView text)
{
    quint64 value = 0;
    // The first-character check rules out signs and blanks, which from_chars would otherwise
    // reject or skip. "0" alone passes, "07" does not.
    if (text.isEmpty() || text.front() < '0' || text.front() > '9' || (text.size() > 1 && text.front() == '0'))
        return std::nullopt;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // A number above 2^64-1 fails here with result_out_of_range.
    if (error != std::errc() || end != text.data() + text.size())
        return std::nullopt;
    return value;
}

std::optional<qint64> ReadMsecs(QByteArrayView text)
{
    const std::optional<quint64> value = ReadUnsigned(text);
    if (!value || *value > quint64(std::numeric_limits<qint64>::max()))
        return std::nullopt;
    return qint64(*value);
}

bool IsUpperHex(QByteArrayView text)
{
    for (const char c : text) {
        if (!((c >= '0' && c <= '9') || (c >= 'A' && c <= 'F')))
            return false;
    }
    // An empty text passes; "ABC" fails for its odd count.
    return text.size() % 2 == 0;
}
