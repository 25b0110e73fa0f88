#include "kiss_unescape.h"

#include "kiss_framer.h"

#include <cstring>

Unescaped KissUnescapeInPlace(unsigned char *p, unsigned char *end)
{
    // Escapes are rare: the bytes before the first stay where they are.
    p = static_cast<unsigned char *>(std::memchr(p, Fesc, size_t(end - p)));
    return p ? KissUnescapeFrom(p, end) : Unescaped{end, false};
}

Unescaped KissUnescapeFrom(unsigned char *p, unsigned char *end)
{
    unsigned char *to = p;
    bool broken = false;
    while (p < end) {
        unsigned char c = *p++;
        if (c == Fesc) {
            if (p < end && (*p == Tfend || *p == Tfesc))
                c = *p++ == Tfend ? Fend : Fesc;
            else
                broken = true;
        }
        *to++ = c;
    }
    return {to, broken};
}

bool KissUnescape(QByteArrayView escaped, QByteArray &out)
{
    out.resize(escaped.size());
    if (escaped.isEmpty())
        return true;
    auto *begin = reinterpret_cast<unsigned char *>(out.data());
    std::memcpy(begin, escaped.data(), size_t(escaped.size()));
    const Unescaped frame = KissUnescapeInPlace(begin, begin + escaped.size());
    out.resize(frame.end - begin);
    return !frame.broken;
}
