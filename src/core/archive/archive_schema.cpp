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
}

QStringList SchemaStep(int version, const ArchiveDialect &dialect)
{
    switch (version) {
    case 1: return firstStep(dialect);
    case 2: return secondStep();
    default: return {};
    }
}
