/*
 * Reads the beacons a store holds by slot, counted from 1. Each entry names a beacon's frame and
 * the stamp frame before it, or a negative stamp for none. Values, address, reception time and
 * on-board time are read from those frames on each call. The stations that heard a beacon are kept
 * apart, in a vector sorted by frame number. takePart appends another store's entries with their
 * frame numbers moved by an offset.
 */
#include "beacon_store.h"

#include "reception_instant.h"
#include "time_stamp.h"

#include "kiss/frame_log.h"
#include "text/date_text.h"

#include <algorithm>

void BeaconStore::takePart(BeaconStore &part, qsizetype frameOffset, qsizetype stampBefore)
{
    const size_t count = size_t(part.m_count);
    // filled counts the entries the byte buffer is reserved for; it only grows.
    const size_t filled = std::max(m_filled, size_t(m_count) + count);
    m_entries.reserve(filled * sizeof(Entry));
    Entry *to = entries() + m_count;
    // Renumbered as they are copied.
    const auto renumber = [&](const unsigned char *piece, size_t bytes) {
        const auto *from = reinterpret_cast<const Entry *>(piece);
        // The entries arrive as raw bytes, piece by piece, and each whole Entry is renumbered. An
        // entry with no stamp of its own (negative) takes stampBefore as given. Any other stamp
        // moves with its frame: stamp 2 at offset 100 becomes 102.
        for (size_t i = 0; i < bytes / sizeof(Entry); ++i, ++to) {
            *to = Entry{from[i].frame + quint32(frameOffset),
                        from[i].stamp < 0 ? qint32(stampBefore) : from[i].stamp + qint32(frameOffset)};
        }
    };
    part.m_entries.drain(count * sizeof(Entry), renumber);
    m_filled = filled;
    m_count += int(count);
    // The part's entries have been drained, so its count is set to zero.
    part.m_count = 0;
}

int BeaconStore::addCopy(const BeaconStore &from, int slot)
{
    // Slots count from 1, so slot n is entry n - 1.
    const Entry entry = from.entries()[slot - 1];
    const int added = add(entry.frame, entry.stamp);
    if (const QStringList *names = from.observers(slot))
        setObservers(added, *names);
    return added;
}

double BeaconStore::value(int slot, int channel) const
{
    const unsigned char *bytes = beaconFrame(slot);
    return bytes ? ChannelValueIn(bytes, channel) : 0.0;
}

QByteArray BeaconStore::rxTimeBytes(int slot) const
{
    // A slot with no frame, or with no stamp before it, gives a null text.
    if (!beaconFrame(slot) || entries()[slot - 1].stamp < 0)
        return QByteArray();
    const qsizetype stamp = entries()[slot - 1].stamp;
    const unsigned char *bytes = m_frames.bytes(stamp);
    const qsizetype frameLength = m_frames.length(stamp);
    // A binary stamp's text is made from its instant on each read.
    if (IsBinaryStampFrame(bytes, frameLength))
        return StampText(bytes, frameLength);
    // A text stamp is its frame after the command byte, cut to RxTimeLength. fromRawData points
    // into the stored frame without copying, so the result holds only while the store keeps that
    // frame.
    const qsizetype length = std::min(frameLength - 1, RxTimeLength);
    return QByteArray::fromRawData(reinterpret_cast<const char *>(bytes + 1), length);
}

std::optional<qint64> BeaconStore::rxMsecs(int slot) const
{
    if (!beaconFrame(slot) || entries()[slot - 1].stamp < 0)
        return std::nullopt;
    const qsizetype stamp = entries()[slot - 1].stamp;
    const unsigned char *bytes = m_frames.bytes(stamp);
    // The milliseconds a binary stamp holds are kept.
    if (IsBinaryStampFrame(bytes, m_frames.length(stamp)))
        return BinaryStampMsecs(bytes);
    // A text stamp is parsed from its characters by ReceptionMsecs.
    return ReceptionMsecs(rxTimeBytes(slot));
}

bool BeaconStore::binaryStamped(int slot) const
{
    if (!beaconFrame(slot) || entries()[slot - 1].stamp < 0)
        return false;
    const qsizetype stamp = entries()[slot - 1].stamp;
    return IsBinaryStampFrame(m_frames.bytes(stamp), m_frames.length(stamp));
}

QString BeaconStore::rxTime(int slot) const
{
    return QString::fromLatin1(rxTimeBytes(slot));
}

QString BeaconStore::addressText(int slot) const
{
    const unsigned char *bytes = beaconFrame(slot);
    return bytes ? AddressText(bytes) : QString();
}

std::optional<quint32> BeaconStore::obcSeconds(int slot) const
{
    const unsigned char *bytes = beaconFrame(slot);
    return bytes ? std::optional<quint32>(ObcSeconds(bytes)) : std::nullopt;
}

std::optional<QDateTime> BeaconStore::obcDate(int slot) const
{
    const std::optional<quint32> seconds = obcSeconds(slot);
    return seconds ? ObcSecondsToDate(*seconds) : std::nullopt;
}

BeaconRecord BeaconStore::record(int slot) const
{
    BeaconRecord record;
    if (!beaconFrame(slot))
        return record;
    for (int c = 0; c < ChannelCount; ++c)
        record.Values[c] = value(slot, c);
    record.AddressText = addressText(slot);
    record.RxTime = rxTime(slot);
    if (const std::optional<QDateTime> date = obcDate(slot))
        record.ObcTime = DateTimeText(*date);
    return record;
}

void BeaconStore::setObservers(int slot, QStringList names)
{
    if (!beaconFrame(slot))
        return;
    const quint32 frame = entries()[slot - 1].frame;
    // A binary search runs in the vector sorted by frame number. An existing entry is replaced;
    // otherwise a new one is inserted where it keeps the order.
    const auto at = std::lower_bound(m_observers.begin(), m_observers.end(), frame,
                                     [](const auto &entry, quint32 f) { return entry.first < f; });
    if (at != m_observers.end() && at->first == frame)
        at->second = std::move(names);
    else
        m_observers.emplace(at, frame, std::move(names));   // at the end, as frames only grow
}

const QStringList *BeaconStore::observersOf(int slot) const
{
    if (!beaconFrame(slot))
        return nullptr;
    const quint32 frame = entries()[slot - 1].frame;
    const auto found = std::lower_bound(m_observers.begin(), m_observers.end(), frame,
                                        [](const auto &entry, quint32 f) { return entry.first < f; });
    return found != m_observers.end() && found->first == frame ? &found->second : nullptr;
}
