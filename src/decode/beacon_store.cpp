/*
 * Reads a stored beacon's fields on demand from the frame log. Each slot, numbered from 1, names
 * an entry that holds the index of its beacon frame and of the time stamp frame in force when it
 * arrived. Every accessor goes through beaconBytes, so a slot out of range yields a zero or an
 * empty result. record gathers all the fields for the view and the exports.
 */
#include "beacon_store.h"

#include "date_text.h"
#include "frame_log.h"

#include <algorithm>

namespace {
constexpr qsizetype RxTimeLength = 19;

// A call sign character is shifted left by one bit; an odd byte halves to
// x.5, which goes to the even neighbour.
QChar callSignChar(unsigned char b)
{
    // Byte 131 halves to 65, and as both are odd the result becomes 66; byte 129 halves to 64 and
    // stays.
    int code = b >> 1;
    if ((b & 1) && (code & 1))
        ++code;
    return QChar(char16_t(code));
}

void appendCallSign(QString &text, const unsigned char *bytes)
{
    for (int i = 0; i < 6; ++i)
        text += callSignChar(bytes[i]);
}
}

const unsigned char *BeaconStore::beaconBytes(int slot) const
{
    // Slots run from 1 to the count filled, and slot s is held by entry s - 1.
    if (slot < 1 || size_t(slot) > m_filled)
        return nullptr;
    return m_frames.bytes(entries()[slot - 1].frame);
}

double BeaconStore::value(int slot, int channel) const
{
    const unsigned char *bytes = beaconBytes(slot);
    return bytes ? ChannelValue(channel, bytes[ChannelTable()[channel].offset]) : 0.0;
}

QString BeaconStore::rxTime(int slot) const
{
    // A beacon received before any time stamp has stamp -1 and so has no reception time.
    if (!beaconBytes(slot) || entries()[slot - 1].stamp < 0)
        return QString();
    const qsizetype stamp = entries()[slot - 1].stamp;
    // The command byte is skipped, so a stamp frame made of that byte alone gives an empty text.
    const qsizetype length = std::min(m_frames.length(stamp) - 1, RxTimeLength);
    return QString::fromLatin1(reinterpret_cast<const char *>(m_frames.bytes(stamp) + 1), length);
}

QString BeaconStore::addressText(int slot) const
{
    const unsigned char *bytes = beaconBytes(slot);
    if (!bytes)
        return QString();
    QString text;
    text.reserve(16);
    // The two call signs are the six bytes at offset 1 and the six bytes at offset 8.
    appendCallSign(text, bytes + 1);
    text += QLatin1String(" -> ");
    appendCallSign(text, bytes + 8);
    return text;
}

std::optional<quint32> BeaconStore::obcSeconds(int slot) const
{
    const unsigned char *b = beaconBytes(slot);
    if (!b)
        return std::nullopt;
    // The value is the four bytes from offset 30, most significant first: bytes 00 00 01 02 give
    // 258.
    return quint32(b[30]) << 24 | quint32(b[31]) << 16 | quint32(b[32]) << 8 | quint32(b[33]);
}

std::optional<QDateTime> BeaconStore::obcDate(int slot) const
{
    const std::optional<quint32> seconds = obcSeconds(slot);
    return seconds ? ObcSecondsToDate(*seconds) : std::nullopt;
}

BeaconRecord BeaconStore::record(int slot) const
{
    BeaconRecord record;
    // An unknown slot gets the default record, with every value zero and every text empty.
    if (!beaconBytes(slot))
        return record;
    for (int c = 0; c < ChannelCount; ++c)
        record.Values[c] = value(slot, c);
    record.AddressText = addressText(slot);
    record.RxTime = rxTime(slot);
    if (const std::optional<QDateTime> date = obcDate(slot))
        record.ObcTime = DateTimeText(*date);
    return record;
}
