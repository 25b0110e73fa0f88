#include "archive_sync.h"

Result<BeaconArchive::Counts> SyncArchive(BeaconArchive &archive, BeaconArchive &target, int batchSize)
{
    const QString key = QStringLiteral("synced to ") + target.displayName();
    const Result<QString> position = archive.metaValue(key);
    if (!position)
        return position.failure();
    qint64 lastId = position->toLongLong();
    BeaconArchive::Counts total;
    for (;;) {
        Result<BeaconArchive::Batch> batch = archive.rowsAfter(lastId, batchSize);
        if (!batch)
            return batch.failure();
        if (batch->beacons.empty())
            return total;
        const Result<BeaconArchive::Counts> added = target.add(std::move(batch.value().beacons));
        if (!added)
            return added.failure();
        total.added += added->added;
        total.alreadyThere += added->alreadyThere;
        lastId = batch->lastId;
        if (Result<> kept = archive.setMetaValue(key, QString::number(lastId)); !kept)
            return kept.failure();
    }
}
