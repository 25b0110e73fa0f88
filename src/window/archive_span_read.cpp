/*
 * start creates a shared reading and a thread that runs read. read opens an existing archive,
 * takes the bounds as given or works them out from a dialog choice, and collects beacons part by
 * part while updating the progress in per mille. finish stores the result and sets m_finished
 * last. Because the fields are atomic, a window that sees finished also sees the result.
 */
#include "archive_span_read.h"

#include "archive/archive_span.h"
#include "archive/beacon_archive.h"

#include <QDateTime>
#include <QThread>

#include <algorithm>
#include <iterator>

namespace {
// The span's bounds in ms since 1970 UTC; the last pass is asked of the archive.
Result<ArchiveBounds> spanBounds(BeaconArchive &archive, const ArchiveSpanChoice &choice)
{
    // Day, Week and Month reach back from now and leave the end open, and All leaves both sides
    // open.
    const qint64 now = QDateTime::currentMSecsSinceEpoch();
    constexpr qint64 Day = 24 * 60 * 60 * 1000LL;
    switch (choice.span) {
    case ArchiveSpanChoice::Day: return ArchiveBounds{now - Day, std::nullopt};
    case ArchiveSpanChoice::Week: return ArchiveBounds{now - 7 * Day, std::nullopt};
    case ArchiveSpanChoice::Month: return ArchiveBounds{now - 30 * Day, std::nullopt};
    case ArchiveSpanChoice::All: return ArchiveBounds{};
    case ArchiveSpanChoice::Dates: return ArchiveBounds{choice.from.toMSecsSinceEpoch(), choice.to.toMSecsSinceEpoch()};
    case ArchiveSpanChoice::LastPass: break;
    }
    const Result<std::optional<qint64>> newest = archive.newestMsecs();
    if (!newest)
        return newest.failure();
    if (!*newest)
        return ArchiveBounds{0, 0};   // nothing timed: an empty span
    // Only the beacons within the longest possible pass before the newest one are read, and
    // LastPassStart picks the pass's start from them.
    const Result<std::vector<ArchivedBeacon>> recent = archive.span(**newest - LongestPassMsecs, **newest + 1);
    if (!recent)
        return recent.failure();
    // The end is one past the newest time because the end is exclusive. A newest time of 5000
    // gives 5001, which keeps that beacon.
    return ArchiveBounds{LastPassStart(*recent), **newest + 1};
}
}

std::shared_ptr<ArchiveSpanRead> ArchiveSpanRead::start(const QString &target, const Span &span)
{
    auto reading = std::make_shared<ArchiveSpanRead>();
    // The thread holds the reading too: a window that stopped waiting may let go of it first.
    QThread *thread = QThread::create([reading, target, span] { reading->read(target, span); });
    reading->m_thread = thread;
    // The thread deletes itself once it ends, and m_thread, a QPointer, then reads as null.
    QObject::connect(thread, &QThread::finished, thread, &QObject::deleteLater);
    thread->start();
    return reading;
}

void ArchiveSpanRead::read(const QString &target, const Span &span)
{
    const auto finish = [this](Result<std::vector<ArchivedBeacon>> result) {
        m_beacons = std::move(result);
        m_permille = 1000;
        m_finished = true;
    };
    Result<std::unique_ptr<BeaconArchive>> archive = BeaconArchive::open(target, BeaconArchive::Access::ExistingOnly);
    if (!archive)
        return finish(archive.failure());
    const Result<ArchiveBounds> bounds = std::holds_alternative<ArchiveBounds>(span)
        ? Result<ArchiveBounds>(std::get<ArchiveBounds>(span))
        : spanBounds(*archive.value(), std::get<ArchiveSpanChoice>(span));
    if (!bounds)
        return finish(bounds.failure());
    m_bounds = *bounds;
    // How far: the time of the last beacon read between the span's first
    // beacon and its end (the newest beacon when the span is open).
    qint64 last = bounds->to.value_or(0);
    if (!bounds->to) {
        const Result<std::optional<qint64>> newest = archive.value()->newestMsecs();
        if (!newest)
            return finish(newest.failure());
        last = newest->value_or(0);
    }
    std::optional<qint64> first;
    std::vector<ArchivedBeacon> beacons;
    const Result<> read = archive.value()->readSpan(bounds->from, bounds->to, [&](std::vector<ArchivedBeacon> &part) {
        // After a cancel, further parts are dropped while the read runs on to its end.
        if (m_cancelled)
            return;
        const std::optional<qint64> reached = part.back().rxMsecs;
        if (!first)
            first = part.front().rxMsecs;
        // For example, first 1000, last 11000 and reached 6000 give 5000 × 1000 / 10000 = 500‰.
        // The value is clamped to 999 so that 1000 only comes from finish. A span where last is
        // not after first never updates.
        if (first && reached && last > *first)
            m_permille = int(std::clamp<qint64>((*reached - *first) * 1000 / (last - *first), 0, 999));
        std::move(part.begin(), part.end(), std::back_inserter(beacons));
    });
    if (!read)
        return finish(read.failure());
    // A cancelled read also ends here, holding whatever beacons came before the cancel.
    finish(std::move(beacons));
}
