#pragma once

#include "beacon_record.h"
#include "kiss/frame_log.h"
#include "kiss/grow_buffer.h"

#include <QByteArray>
#include <QDateTime>

#include <QStringList>

#include <optional>
#include <utility>
#include <vector>

// The decoded beacons, in slots numbered from 1. A beacon is kept as the index
// of its frame in the frame log and of the time stamp it was received under,
// text or binary; its values and texts are made when a slot is read. The
// store grows with the load and never shrinks: the count reset only sets the
// count to 0, and slots above the count keep what an earlier load put there.
class BeaconStore
{
public:
    explicit BeaconStore(const FrameLog &frames) : m_frames(frames) {}

    int BeaconCount() const { return m_count; }
    void resetCount()
    {
        m_count = 0;
        ++m_resets;
    }
    // Counts the resets: a view that follows the store tells a new load from
    // beacons added to the last one.
    int resetNumber() const { return m_resets; }

    // Fills the next slot and returns its number.
    int add(qsizetype frameIndex, qsizetype stampFrameIndex)
    {
        if (size_t(m_count) == m_filled) {
            if ((m_filled + 1) * sizeof(Entry) > m_entries.capacity())
                m_entries.reserve((m_filled + 1) * sizeof(Entry));
            ++m_filled;
        }
        entries()[m_count] = Entry{quint32(frameIndex), qint32(stampFrameIndex)};
        return ++m_count;
    }

    // Fills the next slots with the beacons of `part`, a store over frames
    // that follow `frameOffset` frames of this store's log; those it has under
    // no stamp are under `stampBefore`. `part` is left empty.
    void takePart(BeaconStore &part, qsizetype frameOffset, qsizetype stampBefore);

    // Fills the next slot with the beacon of `slot` of `from`, a store over
    // the same frame log: a part of the beacons is written out as any store is.
    int addCopy(const BeaconStore &from, int slot);

    // A slot never filled reads as an empty record (all values 0).
    BeaconRecord record(int slot) const;
    // The beacon's un-escaped frame (BeaconFormat::FrameLength bytes), null
    // for a slot never filled: exports read millions of them byte by byte.
    const unsigned char *beaconFrame(int slot) const
    {
        if (slot < 1 || size_t(slot) > m_filled)
            return nullptr;
        return m_frames.bytes(entries()[slot - 1].frame);
    }
    // The reception time in Latin-1, at most RxTimeLength bytes; empty
    // before the first stamp. Made without a copy where the stamp holds the
    // text: it is read for every beacon of an export.
    QByteArray rxTimeBytes(int slot) const;
    static constexpr qsizetype RxTimeLength = 19;
    double value(int slot, int channel) const;
    QString rxTime(int slot) const;
    // The reception time as an instant, milliseconds since 1970 UTC: a binary
    // stamp's own, a text stamp's read as UTC. Nothing before the first
    // stamp, or for a text that names no date and time.
    std::optional<qint64> rxMsecs(int slot) const;
    // Whether the reception time came from a binary stamp, which station
    // software writes from its clock, rather than from a text.
    bool binaryStamped(int slot) const;
    // The frame of the time stamp a beacon was received under (-1: none):
    // beacons under the same stamp share their reception time.
    qsizetype stampFrame(int slot) const { return beaconFrame(slot) ? entries()[slot - 1].stamp : -1; }
    QString addressText(int slot) const;
    std::optional<quint32> obcSeconds(int slot) const;
    std::optional<QDateTime> obcDate(int slot) const;

    // The stations that heard a beacon of a database export, given once its
    // slot is filled; null for a beacon of a KISS log, which costs nothing.
    void setObservers(int slot, QStringList names);
    const QStringList *observers(int slot) const
    {
        return m_observers.empty() ? nullptr : observersOf(slot);   // asked for every line of a listing
    }

private:
    const QStringList *observersOf(int slot) const;

    struct Entry
    {
        quint32 frame;
        qint32 stamp;   // -1: no time stamp read yet
    };
    Entry *entries() const { return reinterpret_cast<Entry *>(m_entries.data()); }

    const FrameLog &m_frames;
    GrowBuffer m_entries;   // slot s at index s - 1
    size_t m_filled = 0;    // slots that ever held a beacon
    int m_count = 0;
    int m_resets = 0;
    // By frame index, ascending: a frame is read once, so a slot filled again
    // by a later load never finds the names of the beacon it held before.
    std::vector<std::pair<quint32, QStringList>> m_observers;
};
