#include "kiss_unescape.h"

#include "kiss_rule.h"

#include <cstring>

Unescaped KissUnescapeInPlace(unsigned char *p, unsigned char *end)
{
    // Escapes are rare: the bytes before the first stay where they are.
    p = static_cast<unsigned char *>(std::memchr(p, Fesc, size_t(end - p)));
    return p ? KissUnescapeFrom(p, end) : Unescaped{end, false};
}

// Escapes are a few in a frame: the runs between them move down in one copy
// each, rather than byte by byte.
Unescaped KissUnescapeFrom(unsigned char *p, unsigned char *end)
{
    unsigned char *to = p;
    bool broken = false;
    while (p < end) {
        // p is at a FESC.
        if (end - p > 1 && (p[1] == Tfend || p[1] == Tfesc)) {
            *to++ = p[1] == Tfend ? Fend : Fesc;
            p += 2;
        } else {
            broken = true;   // kept as it is; the byte after it is looked at afresh
            *to++ = *p++;
        }
        auto *next = static_cast<unsigned char *>(std::memchr(p, Fesc, size_t(end - p)));
        if (!next)
            next = end;
        std::memmove(to, p, size_t(next - p));
        to += next - p;
        p = next;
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
