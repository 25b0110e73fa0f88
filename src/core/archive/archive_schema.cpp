#include "archive_schema.h"

#include "beacon/channel_table.h"

static_assert(ValueColumns.size() == Channels.size(), "one column for each channel");

namespace {
QString valueColumns()
{
    QString columns;
    for (const char *name : ValueColumns)
        columns += QStringLiteral(",\n  %1 DOUBLE PRECISION NOT NULL").arg(QLatin1String(name));
    return columns;
}

// The first archive: the beacons, and the meta table that says the version.
// The key leads with the time: beacons come mostly in time order, so its
// index grows at its end, and a span is a range of it.
QStringList firstStep(const ArchiveDialect &dialect)
{
    return {
        QStringLiteral("CREATE TABLE archive_meta (name TEXT PRIMARY KEY, value TEXT NOT NULL)"),
        QStringLiteral("CREATE TABLE beacons (\n  %1,\n  frame %2 NOT NULL,\n  rx_ms BIGINT,\n"
                       "  time_from TEXT NOT NULL,\n  time_text TEXT NOT NULL,\n  port INTEGER NOT NULL,\n"
                       "  source_kind TEXT NOT NULL,\n  source_name TEXT NOT NULL,\n  stations TEXT NOT NULL,\n"
                       "  obc_seconds BIGINT NOT NULL%3,\n  UNIQUE (rx_ms, frame))")
            .arg(QLatin1String(dialect.idColumn), QLatin1String(dialect.bytesType), valueColumns()),
    };
}

// Which decoding made the values, so that a changed decoder can make them
// again; the rows of the first archive were made by the first.
QStringList secondStep()
{
    return {QStringLiteral("ALTER TABLE beacons ADD COLUMN decoded_by INTEGER NOT NULL DEFAULT 1")};
}

// When a kept beacon last changed (heard earlier, or by more stations), so
// that a copy to another archive sends it again: NULL for a beacon never
// changed since it was added, and the index holds the changed ones only, so
// adding beacons costs nothing more. A copy made before this step may lack
// stations added since, and which beacons changed then is not known: the
// copies' positions are let go, and the next copy sends every beacon once
// more (which adds nothing twice).
QStringList thirdStep()
{
    return {
        QStringLiteral("ALTER TABLE beacons ADD COLUMN change_seq BIGINT"),
        QStringLiteral("CREATE INDEX beacons_changed ON beacons (change_seq, id) WHERE change_seq IS NOT NULL"),
        QStringLiteral("DELETE FROM archive_meta WHERE name LIKE '%1%'").arg(SyncPositionPrefix),
    };
}
}

QStringList SchemaStep(int version, const ArchiveDialect &dialect)
{
    switch (version) {
    case 1: return firstStep(dialect);
    case 2: return secondStep();
    case 3: return thirdStep();
    default: return {};
    }
}
