#pragma once

#include "beacon/beacon_store.h"
#include "kiss/frame_log.h"
#include "kiss/kiss_framer.h"
#include "kiss/kiss_region.h"
#include "session/kiss_parts.h"

#include <QByteArray>
#include <QByteArrayList>
#include <QHash>
#include <QList>

#include <algorithm>
#include <cstring>
#include <optional>
#include <utility>
#include <vector>

// The frames a framer cut from a byte stream: each frame's line in the frame
// log, and whether a broken escape damaged it.
struct FramedLines
{
    QByteArrayList lines;
    QList<bool> broken;

    bool operator==(const FramedLines &other) const = default;
};

namespace KissFraming {
struct Collector : FrameSink
{
    FrameLog log;
    FramedLines framed;

    void frameEnded(qsizetype index, bool escapeBroken) override
    {
        framed.lines.append(log.line(index));
        framed.broken.append(escapeBroken);
    }
};
}

namespace KissFraming {
// The bytes copied into room the frame log keeps, as a log file is read.
inline unsigned char *keptCopy(FrameLog &log, const QByteArray &bytes)
{
    unsigned char *kept = log.keep(size_t(bytes.size()));
    std::memcpy(kept, bytes.constData(), size_t(bytes.size()));
    return kept;
}
}

// As a pipe is read: in blocks of `block` bytes, then finished.
inline FramedLines FrameAsStream(const QByteArray &bytes, qsizetype block)
{
    KissFraming::Collector collector;
    KissFramer framer(collector.log, collector);
    for (qsizetype at = 0; at < bytes.size(); at += block) {
        const qsizetype size = std::min(block, bytes.size() - at);
        framer.feed(reinterpret_cast<const unsigned char *>(bytes.constData() + at), size_t(size));
    }
    framer.finish();
    return collector.framed;
}

// As a log file is read: framed where it lies.
inline FramedLines FrameInPlace(const QByteArray &bytes)
{
    KissFraming::Collector collector;
    if (bytes.isEmpty())
        return collector.framed;
    unsigned char *kept = KissFraming::keptCopy(collector.log, bytes);
    FrameKissRegion(kept, kept + bytes.size(), collector.log, collector);
    return collector.framed;
}

// What sorting a log's frames gave: each frame's line, each beacon's frame and
// the stamp frame it is under, and the counts.
struct SortedLog
{
    QByteArrayList lines;
    QList<std::pair<qsizetype, qsizetype>> beacons;
    SortState state;

    bool operator==(const SortedLog &other) const = default;
};

// As a big log is read: framed where it lies in parts from these offsets on,
// each on a thread of its own; without any, whole.
inline SortedLog SortInParts(const QByteArray &bytes, const QList<qsizetype> &cuts,
                             const std::optional<BeaconSource> &source = {})
{
    FrameLog log;
    BeaconStore beacons(log);
    SortedLog sorted;
    if (bytes.isEmpty())
        return sorted;
    unsigned char *kept = KissFraming::keptCopy(log, bytes);
    std::vector<unsigned char *> at;
    for (const qsizetype cut : cuts)
        at.push_back(kept + cut);
    SortKissInParts(kept, kept + bytes.size(), at, log, beacons, source, sorted.state);
    QHash<const unsigned char *, qsizetype> frameAt;
    for (qsizetype i = 0; i < log.count(); ++i) {
        sorted.lines.append(log.line(i));
        frameAt.insert(log.bytes(i), i);
    }
    for (int slot = 1; slot <= beacons.BeaconCount(); ++slot)
        sorted.beacons.append({frameAt.value(beacons.beaconFrame(slot), -1), beacons.stampFrame(slot)});
    return sorted;
}
