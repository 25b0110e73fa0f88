#include "kiss_unescape.h"

#include "kiss_framer.h"

bool KissUnescape(QByteArrayView escaped, QByteArray &out)
{
    bool whole = true;
    out.resize(escaped.size());
    char *to = out.data();
    const char *p = escaped.data();
    const char *end = p + escaped.size();
    while (p < end) {
        const char c = *p++;
        if (c != char(Fesc)) {
            *to++ = c;
        } else if (p < end && (*p == char(Tfend) || *p == char(Tfesc))) {
            *to++ = *p++ == char(Tfend) ? char(Fend) : char(Fesc);
        } else {
            *to++ = c;
            whole = false;
        }
    }
    out.resize(to - out.constData());
    return whole;
}
