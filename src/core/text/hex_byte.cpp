/*
 * Turns bytes into upper-case hexadecimal text, two digits per byte with the high nibble first,
 * both functions reading one shared digit table.
 */
#include "hex_byte.h"

namespace {
constexpr char Digits[] = "0123456789ABCDEF";
}

QByteArray HexByte(unsigned char b)
{
    const char text[2] = {Digits[b >> 4], Digits[b & 0x0F]};
    return QByteArray(text, 2);
}

void appendHex(QByteArray &out, const unsigned char *data, qsizetype size)
{
    // Grows the array once and writes in place, so a long run costs no append per byte; the byte
    // 0xC0 appends "C0".
    const qsizetype start = out.size();
    out.resize(start + 2 * size);
    char *dst = out.data() + start;
    for (qsizetype i = 0; i < size; ++i) {
        *dst++ = Digits[data[i] >> 4];
        *dst++ = Digits[data[i] & 0x0F];
    }
}
