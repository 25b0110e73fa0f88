#pragma once

#include "archive_dialect.h"

#include <QString>
#include <QStringList>

#include <array>

// The archive's tables, made and brought forward by numbered steps: step n
// takes an archive of version n - 1 to version n, in one transaction. A new
// archive runs them all. The version is kept in archive_meta, which both
// databases read alike.
constexpr int ArchiveSchemaVersion = 3;

// The statements of step `version` (1 to ArchiveSchemaVersion).
QStringList SchemaStep(int version, const ArchiveDialect &dialect);

// The columns of the eight decoded values, in the order of the channels.
inline constexpr std::array<const char *, 8> ValueColumns = {
    "mode", "batt_voltage", "batt_current", "bus_3v3_current",
    "bus_5v_current", "comm_temperature", "eps_temperature", "battery_temperature",
};

// Which decoding made a row's values; --archive-redecode makes again those
// of an older one.
constexpr int DecoderRevision = 1;

// The names in archive_meta under which a copy to another archive keeps how
// far it got: this prefix, then the other archive's name.
inline constexpr QLatin1String SyncPositionPrefix("synced to ");
