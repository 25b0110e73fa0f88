#include "beacon_format.h"

// A call-sign character is shifted left by one bit; an odd byte halves to
// x.5, which goes to the even neighbour.
char16_t CallSignChar(unsigned char b)
{
    int code = b >> 1;
    if ((b & 1) && (code & 1))
        ++code;
    return char16_t(code);
}

QString AddressText(const unsigned char *frame)
{
    QString text;
    text.reserve(2 * BeaconFormat::CallSignLength + 4);
    ForEachAddressChar(frame, [&text](char16_t c) { text += QChar(c); });
    return text;
}

uint32_t ObcSeconds(const unsigned char *frame)
{
    const unsigned char *b = frame + BeaconFormat::ObcClockOffset;
    return uint32_t(b[0]) << 24 | uint32_t(b[1]) << 16 | uint32_t(b[2]) << 8 | uint32_t(b[3]);
}
