/*
 * Keeps a time-sorted index over the beacons of a BeaconStore. It holds parallel columns of
 * reception times, store slots and one byte per channel, plus a MinMaxPyramid per channel for
 * range queries. update follows the store incrementally: it appends new slots, merges them in when
 * they arrive out of order, and rebuilds when the store shrinks or was reset. Beacons without a
 * trusted time go to m_untimed instead of the columns.
 */
#include "trend_index.h"

#include "beacon/beacon_store.h"

#include <algorithm>
#include <numeric>

bool IsTrustedTime(const std::optional<qint64> &msecs)
{
    // An empty optional, or a time outside [EarliestTrustedMsecs, LatestTrustedMsecs), counts as
    // untrusted.
    return msecs && *msecs >= EarliestTrustedMsecs && *msecs < LatestTrustedMsecs;
}

void TrendIndex::clear()
{
    m_msecs.clear();
    m_slots.clear();
    for (auto &bytes : m_bytes)
        bytes.clear();
    m_untimed.clear();
    // m_storeResets is not touched here; rebuild sets it right after.
    m_storeCount = 0;
}

void TrendIndex::rebuild(const BeaconStore &store)
{
    clear();
    m_storeResets = store.resetNumber();
    // Grown a push at a time, the columns would hold up to twice their size.
    const size_t count = size_t(store.BeaconCount());
    m_msecs.reserve(count);
    m_slots.reserve(count);
    for (auto &bytes : m_bytes)
        bytes.reserve(count);
    // Slots count from 1 to BeaconCount. When they come in time order the columns are already
    // sorted, and only the pyramids remain to build.
    if (append(store, 1)) {
        rebuildPyramids();
        return;
    }
    // Out of order: sort a permutation, then lay the columns out along it.
    std::vector<qsizetype> order(m_msecs.size());
    std::iota(order.begin(), order.end(), 0);
    // stable_sort keeps beacons that share a time in slot order.
    std::stable_sort(order.begin(), order.end(), [this](qsizetype a, qsizetype b) { return m_msecs[size_t(a)] < m_msecs[size_t(b)]; });
    const auto permute = [&order](auto &column) {
        // Each column is copied so that position i can take the item that stood at order[i].
        auto sorted = column;
        for (size_t i = 0; i < order.size(); ++i)
            sorted[i] = column[size_t(order[i])];
        column.swap(sorted);
    };
    permute(m_msecs);
    permute(m_slots);
    for (auto &bytes : m_bytes)
        permute(bytes);
    rebuildPyramids();
}

void TrendIndex::update(const BeaconStore &store)
{
    const int count = store.BeaconCount();
    // A smaller count or a new reset number means the held slots may no longer match the store, so
    // everything is built again.
    if (count < m_storeCount || store.resetNumber() != m_storeResets) {
        rebuild(store);
        return;
    }
    if (count == m_storeCount)
        return;
    const size_t before = m_msecs.size();
    if (!append(store, m_storeCount + 1)) {
        mergeTail(before);
        return;
    }
    // Every new slot was untimed: the columns did not grow.
    if (m_msecs.size() == before)
        return;
    // The columns only grew at the end, which extend handles.
    for (auto &pyramid : m_pyramids)
        pyramid.extend();
}

// Appends slots from `firstSlot` on; false when one came before the beacon
// held before it.
bool TrendIndex::append(const BeaconStore &store, int firstSlot)
{
    const int count = store.BeaconCount();
    bool inOrder = true;
    for (int slot = firstSlot; slot <= count; ++slot) {
        const std::optional<qint64> msecs = store.rxMsecs(slot);
        if (!IsTrustedTime(msecs)) {
            m_untimed.push_back(slot);
            continue;
        }
        // Compared with the newest time held, including those appended earlier in this call.
        if (!m_msecs.empty() && *msecs < m_msecs.back())
            inOrder = false;
        m_msecs.push_back(*msecs);
        m_slots.push_back(slot);
        const unsigned char *frame = store.beaconFrame(slot);
        for (int channel = 0; channel < ChannelCount; ++channel)
            m_bytes[size_t(channel)].push_back(frame[Channels[size_t(channel)].offset]);
    }
    // Counts every slot seen, timed or not, so the next update starts after them.
    m_storeCount = count;
    return inOrder;
}

// Beacons [tail, size) came out of order: sorted among themselves, then
// merged with the ones held, whose order stands; the pyramids are made
// again from the first place that changed.
void TrendIndex::mergeTail(size_t tail)
{
    std::vector<size_t> order(m_msecs.size());
    std::iota(order.begin(), order.end(), size_t(0));
    const auto earlier = [this](size_t a, size_t b) { return m_msecs[a] < m_msecs[b]; };
    std::stable_sort(order.begin() + qsizetype(tail), order.end(), earlier);
    // The held part is already sorted, so sorting only the tail and merging is enough.
    // inplace_merge is stable, so on equal times the held beacons stay before the new ones.
    std::inplace_merge(order.begin(), order.begin() + qsizetype(tail), order.end(), earlier);
    size_t first = 0;
    // first is the first position whose beacon moved: held times 10, 20, 30 with a new 25 give
    // order 0, 1, 3, 2 and first = 2. Pyramid blocks before that position stay.
    while (first < order.size() && order[first] == first)
        ++first;
    const auto permute = [&order, first](auto &column) {
        auto sorted = column;
        for (size_t i = first; i < order.size(); ++i)
            sorted[i] = column[order[i]];
        column.swap(sorted);
    };
    permute(m_msecs);
    permute(m_slots);
    for (auto &bytes : m_bytes)
        permute(bytes);
    for (auto &pyramid : m_pyramids)
        pyramid.changedFrom(qsizetype(first));
}

void TrendIndex::rebuildPyramids()
{
    // Each pyramid keeps a pointer to its column vector, which stays valid when permute swaps the
    // contents; its blocks still have to be made again.
    for (int channel = 0; channel < ChannelCount; ++channel)
        m_pyramids[size_t(channel)].reset(&m_bytes[size_t(channel)]);
}

double TrendIndex::value(int channel, qsizetype i) const
{
    return ChannelValue(channel, m_bytes[size_t(channel)][size_t(i)]);
}

qsizetype TrendIndex::firstAtOrAfter(qint64 msecs) const
{
    // The first beacon at or after msecs, or size() when there is none.
    return std::lower_bound(m_msecs.begin(), m_msecs.end(), msecs) - m_msecs.begin();
}

qsizetype TrendIndex::nearest(qint64 msecs) const
{
    if (m_msecs.empty())
        return -1;
    const qsizetype after = firstAtOrAfter(msecs);
    if (after == size())
        return after - 1;
    if (after == 0)
        return 0;
    // The first of the beacons that share the earlier time.
    const qsizetype before = firstAtOrAfter(m_msecs[size_t(after - 1)]);
    // A tie goes to the earlier time, and within that time to its first beacon: with times 10, 20,
    // 20, 40 and msecs 25, after is 3, and 5 <= 15 picks index 1.
    return msecs - m_msecs[size_t(after - 1)] <= m_msecs[size_t(after)] - msecs ? before : after;
}

ValueRange TrendIndex::range(int channel, qsizetype first, qsizetype last) const
{
    const ByteRange bytes = m_pyramids[size_t(channel)].range(first, last);
    // An empty or out-of-range run gives a default ValueRange.
    if (bytes.lowAt < 0)
        return {};
    return {ChannelValue(channel, bytes.low), ChannelValue(channel, bytes.high), bytes.lowAt, bytes.highAt};
}
