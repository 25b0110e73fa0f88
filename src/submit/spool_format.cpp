#include "spool_format.h"

#include <QSet>

#include <charconv>
#include <optional>

namespace {
constexpr qsizetype CheckLength = 9;   // "*" and eight hex digits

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

QByteArray sealed(const QByteArray &text)
{
    return text + '*' + QByteArray::number(crc32(text), 16).rightJustified(8, '0') + '\n';
}

template <typename Number>
std::optional<Number> readNumber(QByteArrayView text)
{
    Number value{};
    if (text.isEmpty() || text.front() == '+' || (text.size() > 1 && text.front() == '0'))
        return std::nullopt;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size())
        return std::nullopt;
    return value;
}

bool isUpperHex(QByteArrayView text)
{
    for (const char c : text) {
        if (!((c >= '0' && c <= '9') || (c >= 'A' && c <= 'F')))
            return false;
    }
    return text.size() % 2 == 0;
}

// The text of a whole line whose checksum holds, without it.
std::optional<QByteArrayView> checked(QByteArrayView line)
{
    if (line.size() <= CheckLength || line[line.size() - CheckLength] != '*')
        return std::nullopt;
    const QByteArrayView text = line.first(line.size() - CheckLength);
    const QByteArrayView check = line.last(CheckLength - 1);
    quint32 expected = 0;
    const auto [end, error] = std::from_chars(check.data(), check.data() + check.size(), expected, 16);
    if (error != std::errc() || end != check.data() + check.size() || expected != crc32(text))
        return std::nullopt;
    return text;
}

class SpoolReader
{
public:
    void line(QByteArrayView line)
    {
        const std::optional<QByteArrayView> text = checked(line);
        if (!text || !apply(*text))
            ++m_contents.damagedLines;
    }

    SpoolContents finish()
    {
        for (SpoolEntry &entry : m_entries) {
            if (m_done.contains(entry.id))
                ++m_contents.doneCount;
            else
                m_contents.waiting.append(std::move(entry));
        }
        return std::move(m_contents);
    }

private:
    bool apply(QByteArrayView text)
    {
        const QList<QByteArrayView> fields = split(text);
        if (fields.isEmpty() || fields[0].size() != 1)
            return false;
        const std::optional<quint64> id = fields.size() > 1 ? readNumber<quint64>(fields[1]) : std::nullopt;
        if (!id || *id == 0)
            return false;
        switch (fields[0][0]) {
        case 'E':
            return fields.size() == 4 && entry(*id, fields[2], fields[3]);
        case 'S':
        case 'X':
            // An end before its entry, or for an entry never seen, ends nothing.
            if (fields.size() != 2 || !m_ids.contains(*id))
                return false;
            m_done.insert(*id);
            return true;
        default:
            return false;
        }
    }

    bool entry(quint64 id, QByteArrayView msecsText, QByteArrayView hex)
    {
        const std::optional<qint64> msecs = msecsText.startsWith('-') ? std::nullopt : readNumber<qint64>(msecsText);
        // Ids only grow: one seen before, or a smaller one, is not an entry of ours.
        if (!msecs || hex.isEmpty() || hex.size() > 2 * MaxSpoolFrameLength || !isUpperHex(hex) || id < m_contents.nextId)
            return false;
        m_entries.append(SpoolEntry{id, *msecs, QByteArray::fromHex(hex.toByteArray())});
        m_ids.insert(id);
        m_contents.nextId = id + 1;
        return true;
    }

    static QList<QByteArrayView> split(QByteArrayView text)
    {
        QList<QByteArrayView> fields;
        qsizetype start = 0;
        for (qsizetype i = 0; i <= text.size(); ++i) {
            if (i == text.size() || text[i] == ' ') {
                fields.append(text.sliced(start, i - start));
                start = i + 1;
            }
        }
        return fields;
    }

    SpoolContents m_contents;
    QList<SpoolEntry> m_entries;
    QSet<quint64> m_ids;
    QSet<quint64> m_done;
};
}

SpoolContents ReadSpool(QByteArrayView bytes)
{
    SpoolReader reader;
    qsizetype start = 0;
    while (start < bytes.size()) {
        const qsizetype end = bytes.indexOf('\n', start);
        if (end < 0) {
            // No line end: the write was cut off.
            reader.line(bytes.sliced(start));
            break;
        }
        reader.line(bytes.sliced(start, end - start));
        start = end + 1;
    }
    SpoolContents contents = reader.finish();
    return contents;
}

QByteArray SpoolEntryLine(const SpoolEntry &entry)
{
    return sealed("E " + QByteArray::number(entry.id) + ' ' + QByteArray::number(entry.msecs) + ' '
                  + entry.frame.toHex().toUpper());
}

QByteArray SpoolSentLine(quint64 id)
{
    return sealed("S " + QByteArray::number(id));
}

QByteArray SpoolSetAsideLine(quint64 id)
{
    return sealed("X " + QByteArray::number(id));
}
