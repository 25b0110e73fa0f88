#include "time_stamp.h"

#include "beacon_format.h"

#include <cstring>

static bool isDigit(unsigned char c)
{
    return c >= '0' && c <= '9';
}

bool IsTimeStamp(const unsigned char *frame, qsizetype length)
{
    if (length == BeaconFormat::FrameLength)
        return false;
    const unsigned char *end = frame + length;
    for (const unsigned char *p = frame; end - p >= 4; ++p) {
        p = static_cast<const unsigned char *>(std::memchr(p, '2', size_t(end - p - 3)));
        if (!p)
            return false;
        if (p[1] == '0' && isDigit(p[2]) && isDigit(p[3]))
            return true;
    }
    return false;
}
