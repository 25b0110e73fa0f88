#include "time_stamp.h"

#include "beacon_format.h"

#include "text/date_text.h"

#include <cstring>

namespace {
// 10000-01-01 00:00:00 UTC, the first instant past the year 9999.
constexpr qint64 EndOfYear9999 = 2932897 * MsecsPerDay;

bool isDigit(unsigned char c)
{
    return c >= '0' && c <= '9';
}

}

qint64 BinaryStampMsecs(const unsigned char *frame)
{
    quint64 msecs = 0;
    for (int i = 1; i < BinaryStampLength; ++i)
        msecs = msecs << 8 | frame[i];
    // An instant before 1970 reads as more than any year 9999 could hold.
    return msecs < quint64(EndOfYear9999) ? qint64(msecs) : -1;
}

bool IsTimeStamp(const unsigned char *frame, qsizetype length)
{
    if (length == BeaconFormat::FrameLength)
        return false;
    // A station writes its year right after the command byte: looked at
    // first, so that a log stamped before every beacon seldom searches.
    if (length >= 5 && frame[1] == '2' && frame[2] == '0' && isDigit(frame[3]) && isDigit(frame[4]))
        return true;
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

bool IsValidBinaryStamp(const unsigned char *frame)
{
    return BinaryStampMsecs(frame) >= 0;
}

// A binary stamp frame is read as binary only, whatever digits its bytes
// happen to hold.
bool SetsReceptionTime(const unsigned char *frame, qsizetype length)
{
    if (IsBinaryStampFrame(frame, length))
        return IsValidBinaryStamp(frame);
    return IsTimeStamp(frame, length);
}

QByteArray StampText(const unsigned char *frame, qsizetype length)
{
    if (IsBinaryStampFrame(frame, length))
        return UtcStampText(BinaryStampMsecs(frame));
    return QByteArray(reinterpret_cast<const char *>(frame + 1), length - 1);
}

QByteArray UtcStampText(qint64 msecsSinceEpoch)
{
    if (msecsSinceEpoch < 0 || msecsSinceEpoch >= EndOfYear9999)
        return QByteArray();
    QByteArray text(IsoDateTimeLength, Qt::Uninitialized);
    WriteDateTime(text.data(), unsigned(msecsSinceEpoch / MsecsPerDay), unsigned(msecsSinceEpoch % MsecsPerDay / 1000),
                  ' ');
    return text;
}
