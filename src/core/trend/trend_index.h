#pragma once

#include "min_max_pyramid.h"

#include "beacon/channel_table.h"

#include <QtGlobal>

#include <array>
#include <optional>
#include <vector>

class BeaconStore;

// The earliest and the latest reception time drawn on a time axis, ms since
// 1970 UTC. A station whose clock was never set stamps 1970 or thereabouts,
// and a binary stamp can hold any 64 bits; neither is a time to draw by.
inline constexpr qint64 EarliestTrustedMsecs = 315532800000;      // 1980-01-01
inline constexpr qint64 LatestTrustedMsecs = 253402300800000;     // 10000-01-01
bool IsTrustedTime(const std::optional<qint64> &msecs);

// The value of a channel for each of its 256 source bytes rises or stays with
// the byte, so the smallest and largest byte of a run give its smallest and
// largest value.
static_assert(
    [] {
        for (const Channel &channel : Channels) {
            for (int b = 1; b < 256; ++b) {
                if (channel.convert(b) < channel.convert(b - 1))
                    return false;
            }
        }
        return true;
    }(),
    "every channel's value rises with its byte");

// A channel's smallest and largest value over a run of beacons, and the
// beacons (by index in time order) that hold them.
struct ValueRange
{
    double low = 0, high = 0;
    qsizetype lowAt = -1, highAt = -1;   // -1: no beacon in the run
};

// The beacons of a store in the order of their reception time, with their
// channel bytes beside them and a min/max pyramid over each channel, so that
// any span of time is found by binary search and ranged in a few hundred
// steps. Beacons without a trusted time are kept apart, by slot.
class TrendIndex
{
public:
    TrendIndex() = default;
    // The pyramids point into the index's own columns.
    TrendIndex(const TrendIndex &) = delete;
    TrendIndex &operator=(const TrendIndex &) = delete;

    // From the store as it stands.
    void rebuild(const BeaconStore &store);
    // Takes the beacons added to the store since the last call: appended,
    // or merged into their places when one came before the newest already
    // held; the whole index is made again when the store was loaded anew.
    void update(const BeaconStore &store);

    qsizetype size() const { return qsizetype(m_msecs.size()); }
    bool isEmpty() const { return m_msecs.empty(); }
    qint64 msecs(qsizetype i) const { return m_msecs[size_t(i)]; }
    int slot(qsizetype i) const { return m_slots[size_t(i)]; }
    double value(int channel, qsizetype i) const;
    const std::vector<qint64> &times() const { return m_msecs; }
    const std::vector<int> &untimedSlots() const { return m_untimed; }
    // Beacons the index holds, timed or not: the store's count at the last call.
    int storeCount() const { return m_storeCount; }

    // The first beacon received at or after `msecs`; size() when none.
    qsizetype firstAtOrAfter(qint64 msecs) const;
    // The beacon received nearest to `msecs`, the earlier of two as near; -1 when empty.
    qsizetype nearest(qint64 msecs) const;
    // Over beacons [first, last).
    ValueRange range(int channel, qsizetype first, qsizetype last) const;

private:
    void clear();
    bool append(const BeaconStore &store, int firstSlot);
    void rebuildPyramids();
    void mergeTail(size_t tail);

    std::vector<qint64> m_msecs;
    std::vector<int> m_slots;
    std::array<std::vector<unsigned char>, ChannelCount> m_bytes;
    std::array<MinMaxPyramid, ChannelCount> m_pyramids;
    std::vector<int> m_untimed;
    int m_storeCount = 0;
    int m_storeResets = -1;   // the store's reset number at the last call
};
