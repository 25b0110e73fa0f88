#include "beacon_merge.h"

#include "satnogs/satnogs_export.h"

#include <QHash>

#include <algorithm>
#include <numeric>

namespace {
// A beacon of the archive or of the batch, as the rule sees it: beacons stay
// where they are until the end, and hearings of the same bytes are chained in
// the order they were met.
struct Heard
{
    ArchivedBeacon *beacon;
    qint64 id = 0;         // 0: heard first in the batch
    qsizetype next = -1;   // the next hearing of the same bytes
    bool changed = false;
};

// Each frame's first and last hearing, indices into the hearings.
struct Chain
{
    qsizetype first = -1;
    qsizetype last = -1;
};

bool earlier(const ArchivedBeacon &a, const ArchivedBeacon &b)
{
    if (a.rxMsecs.has_value() != b.rxMsecs.has_value())
        return a.rxMsecs.has_value();
    return a.rxMsecs && *a.rxMsecs < *b.rxMsecs;
}

bool sameHearing(const ArchivedBeacon &kept, const ArchivedBeacon &beacon)
{
    if (kept.rxMsecs.has_value() != beacon.rxMsecs.has_value())
        return false;
    if (!beacon.rxMsecs)
        return kept.timeText == beacon.timeText;
    return std::abs(*beacon.rxMsecs - *kept.rxMsecs) <= DuplicateWindowMsecs;
}

// The beacon heard again: an earlier hearing becomes its time, and stations
// not yet named are added.
bool mergeInto(ArchivedBeacon &kept, const ArchivedBeacon &beacon)
{
    bool changed = false;
    if (beacon.rxMsecs && *beacon.rxMsecs < *kept.rxMsecs) {
        kept.rxMsecs = beacon.rxMsecs;
        kept.timeOrigin = beacon.timeOrigin;
        kept.timeText = beacon.timeText;
        changed = true;
    }
    for (const QString &station : beacon.stations) {
        if (!station.isEmpty() && !kept.stations.contains(station)) {
            kept.stations << station;
            changed = true;
        }
    }
    return changed;
}
}

BeaconMerge MergeBeacons(std::vector<KnownBeacon> known, std::vector<ArchivedBeacon> batch)
{
    // The batch stays where it is, in the merge: what is added points into it.
    BeaconMerge merge;
    merge.batch = std::move(batch);
    std::vector<ArchivedBeacon> &incoming = merge.batch;
    // Oldest first, untimed last, so that the first hearing of a batch is
    // the one each later copy meets.
    std::vector<size_t> order(incoming.size());
    std::iota(order.begin(), order.end(), size_t(0));
    const auto inOrder = [&](size_t a, size_t b) { return earlier(incoming[a], incoming[b]); };
    if (!std::is_sorted(order.begin(), order.end(), inOrder))   // a log mostly is
        std::stable_sort(order.begin(), order.end(), inOrder);

    std::vector<Heard> heard;
    heard.reserve(known.size() + incoming.size());
    QHash<QByteArray, Chain> byFrame;
    byFrame.reserve(qsizetype(known.size() + incoming.size()));
    const auto chain = [&](Chain &same, ArchivedBeacon &beacon, qint64 id) {
        const qsizetype index = qsizetype(heard.size());
        heard.push_back({&beacon, id});
        if (same.last >= 0)
            heard[size_t(same.last)].next = index;
        else
            same.first = index;
        same.last = index;
    };
    for (KnownBeacon &k : known)
        chain(byFrame[k.beacon.frame], k.beacon, k.id);

    for (const size_t i : order) {
        ArchivedBeacon &beacon = incoming[i];
        Chain &same = byFrame[beacon.frame];
        qsizetype match = same.first;
        while (match >= 0 && !sameHearing(*heard[size_t(match)].beacon, beacon))
            match = heard[size_t(match)].next;
        if (match < 0) {
            chain(same, beacon, 0);
            continue;
        }
        ++merge.alreadyThere;
        Heard &kept = heard[size_t(match)];
        kept.changed = mergeInto(*kept.beacon, beacon) || kept.changed;
    }
    merge.added.reserve(heard.size() - known.size());
    for (Heard &h : heard) {
        if (h.id == 0)
            merge.added.push_back(h.beacon);
        else if (h.changed)
            merge.changed.push_back({h.id, std::move(*h.beacon)});
    }
    return merge;
}
