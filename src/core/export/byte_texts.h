#pragma once

#include <QByteArray>
#include <QByteArrayView>

#include <array>
#include <cstring>
#include <functional>

// A text for each of the 256 values of a byte, made once and then copied:
// every channel value, and so its text in any export, is a function of one
// byte, which turns millions of number conversions into 256.
class ByteTexts
{
public:
    explicit ByteTexts(const std::function<QByteArray(unsigned char)> &textOf);

    QByteArrayView operator[](unsigned char b) const
    {
        return QByteArrayView(m_texts.constData() + b * m_width, m_length[b]);
    }
    // Copies the text of `b` to `out` and returns the end of the text. The
    // copy is made in words of eight bytes, so up to width() bytes from `out`
    // are written: a few moves instead of a call per short text.
    char *copy(char *out, unsigned char b) const
    {
        const char *text = m_texts.constData() + b * m_width;
        for (qsizetype i = 0; i < m_width; i += 8)
            std::memcpy(out + i, text + i, 8);
        return out + m_length[b];
    }
    // The longest text rounded up to a multiple of eight.
    qsizetype width() const { return m_width; }

private:
    QByteArray m_texts;   // the text of b from b * m_width, padded
    std::array<qsizetype, 256> m_length{};
    qsizetype m_width = 8;
};
