/*
 * Lays out every byte value's text in equal, zero-padded slots.
 */
#include "byte_texts.h"

#include <QList>

#include <algorithm>

ByteTexts::ByteTexts(const std::function<QByteArray(unsigned char)> &textOf)
{
    QList<QByteArray> texts;
    for (int b = 0; b < 256; ++b) {
        texts.append(textOf(static_cast<unsigned char>(b)));
        m_length[size_t(b)] = texts.last().size();
        // Widths round up to eight: a longest text of 9 bytes gives 16, so copy() moves two words.
        m_width = std::max(m_width, (texts.last().size() + 7) / 8 * 8);
    }
    m_texts.fill('\0', 256 * m_width);
    for (int b = 0; b < 256; ++b)
        std::memcpy(m_texts.data() + b * m_width, texts[b].constData(), size_t(texts[b].size()));
}
