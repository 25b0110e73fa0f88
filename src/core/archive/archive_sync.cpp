#include "archive_sync.h"

#include "archive_schema.h"

#include <limits>

namespace {
// How far a copy got, kept in the archive it copies from as "ID CHANGE
// CHANGE_ID": every beacon added up to the row key ID, and every change up to
// that of row CHANGE_ID in change CHANGE.
struct SyncPosition
{
    qint64 lastId = 0;
    BeaconArchive::ChangePosition change;

    static SyncPosition fromText(const QString &text)
    {
        const QStringList parts = text.split(QLatin1Char(' '));
        SyncPosition position;
        position.lastId = parts.value(0).toLongLong();
        position.change = {parts.value(1).toLongLong(), parts.value(2).toLongLong()};
        return position;
    }
    QString text() const { return QStringLiteral("%1 %2 %3").arg(lastId).arg(change.change).arg(change.id); }
};
}

Result<BeaconArchive::Counts> SyncArchive(BeaconArchive &archive, BeaconArchive &target, int batchSize,
                                          BeaconArchive::Counts *copied)
{
    BeaconArchive::Counts own;
    BeaconArchive::Counts &total = copied ? *copied : own;
    const QString key = SyncPositionPrefix + target.displayName();
    const Result<QString> kept = archive.metaValue(key);
    if (!kept)
        return kept.failure();
    SyncPosition position = SyncPosition::fromText(*kept);
    if (position.lastId == 0) {
        // Everything goes from the start, each beacon as it is now: every
        // change made so far goes with it.
        const Result<qint64> last = archive.lastChange();
        if (!last)
            return last.failure();
        position.change = {*last, std::numeric_limits<qint64>::max()};
    }
    const auto send = [&](std::vector<ArchivedBeacon> beacons) -> Result<> {
        const Result<BeaconArchive::Counts> added = target.add(std::move(beacons));
        if (!added)
            return added.failure();
        total.added += added->added;
        total.alreadyThere += added->alreadyThere;
        return archive.setMetaValue(key, position.text());
    };
    // The beacons added since, then those changed since: one added and
    // changed since goes twice, and adds nothing the second time.
    for (;;) {
        Result<BeaconArchive::Batch> batch = archive.rowsAfter(position.lastId, batchSize);
        if (!batch)
            return batch.failure();
        if (batch->beacons.empty())
            break;
        position.lastId = batch->lastId;
        if (Result<> sent = send(std::move(batch.value().beacons)); !sent)
            return sent.failure();
    }
    for (;;) {
        Result<BeaconArchive::ChangedBatch> batch = archive.changedAfter(position.change, batchSize);
        if (!batch)
            return batch.failure();
        if (batch->beacons.empty())
            return total;
        position.change = batch->last;
        if (Result<> sent = send(std::move(batch.value().beacons)); !sent)
            return sent.failure();
    }
}
