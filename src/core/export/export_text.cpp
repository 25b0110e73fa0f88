/*
 * Prepares export text for the file: it swaps locale signs that have no Latin-1 form for ASCII
 * ones, checks for Latin-1 before converting, pads columns, and lays out fixed-width texts for all
 * 256 byte values. BlockOutput collects what writers put in through room() and advance(). It hands
 * the bytes to the device through WriteAll when the block fills or flush() is called, and after
 * one short write m_ok stays false.
 */
#include "export_text.h"

#include <QIODevice>

#include <algorithm>

namespace {
constexpr qsizetype BlockSize = 1 << 20;

bool isLatin1(QStringView text)
{
    return std::all_of(text.begin(), text.end(), [](QChar c) { return c.unicode() <= 0xFF; });
}
}

FileTextForm::FileTextForm(const QLocale &locale)
{
    const auto replace = [this](const QString &localeText, const QString &fileText) {
        // A sign already in Latin-1 is kept as the locale writes it, so a "," decimal sign stays
        // ",".
        if (!isLatin1(localeText))
            m_replacements.append({localeText, fileText});
    };
    replace(locale.decimalPoint(), QStringLiteral("."));
    replace(locale.negativeSign(), QStringLiteral("-"));
    // A zero outside the basic plane takes two UTF-16 units: count on from its
    // code point, not from its first unit.
    const QList<uint> zero = locale.zeroDigit().toUcs4();
    // A locale with no zero digit gets no digit pairs; with a zero at code point Z, digit 3 maps
    // the character Z + 3 to "3".
    for (uint digit = 0; !zero.isEmpty() && digit <= 9; ++digit) {
        const char32_t codePoint = zero.first() + digit;
        replace(QString::fromUcs4(&codePoint, 1), QString(QChar(char16_t(u'0' + digit))));
    }
}

QString FileTextForm::text(QString shown) const
{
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

QString PadRight(const QString &source, int width)
{
    return source.leftJustified(width, QLatin1Char(' '), false);
}

bool AppendTextLine(BlockOutput &out, QStringView line)
{
    const std::optional<QByteArray> bytes = Latin1Bytes(line);
    if (!bytes)
        return false;
    out.append(*bytes);
    out.append("\r\n");
    return true;
}

ByteTexts::ByteTexts(const std::function<QByteArray(unsigned char)> &textOf)
{
    QList<QByteArray> texts;
    for (int b = 0; b < 256; ++b) {
        texts.append(textOf(static_cast<unsigned char>(b)));
        m_length[size_t(b)] = texts.last().size();
        // Each width rounds up to a multiple of eight and never drops below the starting 8: a
        // 5-byte text gives 8, a 9-byte text gives 16.
        m_width = std::max(m_width, (texts.last().size() + 7) / 8 * 8);
    }
    // Zero bytes pad each slot, because copy() moves the whole width and not just the text.
    m_texts.fill('\0', 256 * m_width);
    for (int b = 0; b < 256; ++b)
        std::memcpy(m_texts.data() + b * m_width, texts[b].constData(), size_t(texts[b].size()));
}

BlockOutput::BlockOutput(QIODevice &device)
    : m_device(device), m_block(new char[BlockSize]), m_capacity(BlockSize)
{
}

bool WriteAll(QIODevice &device, const char *data, qint64 size)
{
    // A file that takes part of a write, up to a size limit or a full disk,
    // says why only when the next write takes nothing.
    for (qint64 done = 0; done < size;) {
        const qint64 n = device.write(data + done, size - done);
        if (n <= 0)
            return false;
        done += n;
    }
    return true;
}

bool BlockOutput::flush()
{
    if (m_ok && m_used > 0)
        m_ok = WriteAll(m_device, m_block.get(), m_used);
    // Emptied even after a failed write, so later bytes are dropped rather than retried.
    m_used = 0;
    return m_ok;
}

void BlockOutput::makeRoom(qsizetype size)
{
    flush();
    // The old bytes were just written, so a request larger than the block replaces it with one of
    // exactly that size.
    if (size > m_capacity) {
        m_block.reset(new char[size_t(size)]);
        m_capacity = size;
    }
}
