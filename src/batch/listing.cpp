#include "listing.h"

#include "beacon/beacon_store.h"
#include "export/export_text.h"
#include "export/json_lines.h"
#include "limits/beacon_levels.h"
#include "session/decode_session.h"

#include <QFile>

#include <array>
#include <cstdio>
#include <functional>
#include <future>
#include <unistd.h>

namespace {
// Standard output as a device for the block writers, written to the system
// straight, so that a failure keeps the system's reason.
struct StandardOutput : QFile
{
    StandardOutput()
    {
        std::fflush(stdout);   // what printf wrote before stays ahead of it
        open(STDOUT_FILENO, QIODevice::WriteOnly | QIODevice::Unbuffered);
    }
    Result<> written(bool ok) const { return ok ? Done() : Result<>(Failure{{}, errorString(), {}}); }
};
}

Result<> PrintBeacons(const DecodeSession &session, const LimitSet &limits, const BeaconPlaces *places)
{
    StandardOutput out;
    return out.written(WriteJsonLines(out, session.beacons(), &limits, places));
}

Result<> PrintFrames(const DecodeSession &session)
{
    StandardOutput device;
    BlockOutput out(device);
    const FrameLog &log = session.frameLog();
    for (qsizetype i = 0; i < log.count() && out.ok(); ++i) {
        out.append(log.line(i));
        out.append("\n");
    }
    return device.written(out.flush());
}

namespace {
using ChannelCounts = std::array<qint64, ChannelCount>;

// Beacons of slots [first, last] with each channel beyond any of its limits.
ChannelCounts countOutOfRange(const BeaconStore &store, const BeaconLevels &levels, int first, int last)
{
    ChannelCounts counts{};
    for (int slot = first; slot <= last; ++slot) {
        const unsigned char *frame = store.beaconFrame(slot);
        for (int c = 0; c < ChannelCount; ++c)
            counts[size_t(c)] += levels.levelIn(frame, c) != LimitLevel::InRange;
    }
    return counts;
}

// Below this many beacons a second thread costs more than it saves.
constexpr int CountInTwoFrom = 1 << 16;

// "out of range: Batt Voltage 12, Batt Temperature 0": beacons with the
// channel beyond any of its limits, for each channel that has one.
QByteArray outOfRangeLine(const BeaconStore &store, const LimitSet &limits)
{
    const BeaconLevels levels(limits);
    if (!levels.any())
        return QByteArray();   // no limits: no walk over millions of beacons
    const int count = store.BeaconCount();
    ChannelCounts counts;
    if (count < CountInTwoFrom) {
        counts = countOutOfRange(store, levels, 1, count);
    } else {
        // Millions of beacons: the second half is counted on a thread of its own.
        std::future<ChannelCounts> later =
            std::async(std::launch::async, countOutOfRange, std::cref(store), std::cref(levels), count / 2 + 1, count);
        counts = countOutOfRange(store, levels, 1, count / 2);
        const ChannelCounts rest = later.get();
        for (int c = 0; c < ChannelCount; ++c)
            counts[size_t(c)] += rest[size_t(c)];
    }
    QByteArrayList parts;
    for (int c = 0; c < ChannelCount; ++c) {
        if (levels.watched(c))
            parts.append(QByteArray(Channels[size_t(c)].caption) + ' ' + QByteArray::number(counts[size_t(c)]));
    }
    return parts.isEmpty() ? QByteArray() : "out of range: " + parts.join(", ") + '\n';
}
}

Result<> PrintSummary(const DecodeSession &session, const LimitSet &limits)
{
    StandardOutput out;
    QByteArray line = QByteArray("frames=") + QByteArray::number(session.frameLog().count()) + " beacons="
                      + QByteArray::number(session.beacons().BeaconCount()) + " stamps="
                      + QByteArray::number(session.stampCount()) + '\n';
    line += outOfRangeLine(session.beacons(), limits);
    return out.written(out.write(line) == line.size());
}
