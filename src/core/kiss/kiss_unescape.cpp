#include "kiss_unescape.h"

#include "kiss_framer.h"

void KissUnescape(QByteArrayView escaped, QByteArray &out)
{
    out.resize(escaped.size());
    char *to = out.data();
    const char *p = escaped.data();
    const char *end = p + escaped.size();
    while (p < end) {
        const char c = *p++;
        if (c == char(Fesc) && p < end && (*p == char(Tfend) || *p == char(Tfesc)))
            *to++ = *p++ == char(Tfend) ? char(Fend) : char(Fesc);
        else
            *to++ = c;
    }
    out.resize(to - out.constData());
}
