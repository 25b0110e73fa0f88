#include "beacon_merge.h"

#include "satnogs/satnogs_export.h"

#include <QHash>

#include <algorithm>

namespace {
// A beacon of the archive or of the batch, as the rule sees it.
struct Heard
{
    ArchivedBeacon beacon;
    qint64 id = 0;   // 0: heard first in the batch
    bool changed = false;
};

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

BeaconMerge MergeBeacons(std::vector<KnownBeacon> known, std::vector<ArchivedBeacon> incoming)
{
    // Oldest first, untimed last, so that the first hearing of a batch is
    // the one each later copy meets.
    std::stable_sort(incoming.begin(), incoming.end(), [](const ArchivedBeacon &a, const ArchivedBeacon &b) {
        if (a.rxMsecs.has_value() != b.rxMsecs.has_value())
            return a.rxMsecs.has_value();
        return a.rxMsecs && *a.rxMsecs < *b.rxMsecs;
    });
    std::vector<Heard> heard;
    heard.reserve(known.size() + incoming.size());
    QHash<QByteArray, std::vector<size_t>> byFrame;
    for (KnownBeacon &k : known) {
        byFrame[k.beacon.frame].push_back(heard.size());
        heard.push_back({std::move(k.beacon), k.id, false});
    }
    BeaconMerge merge;
    for (ArchivedBeacon &beacon : incoming) {
        std::vector<size_t> &same = byFrame[beacon.frame];
        const auto match = std::find_if(same.begin(), same.end(),
                                        [&](size_t i) { return sameHearing(heard[i].beacon, beacon); });
        if (match == same.end()) {
            same.push_back(heard.size());
            heard.push_back({std::move(beacon), 0, false});
            continue;
        }
        ++merge.alreadyThere;
        Heard &kept = heard[*match];
        kept.changed = mergeInto(kept.beacon, beacon) || kept.changed;
    }
    for (Heard &h : heard) {
        if (h.id == 0)
            merge.added.push_back(std::move(h.beacon));
        else if (h.changed)
            merge.changed.push_back({h.id, std::move(h.beacon)});
    }
    return merge;
}
