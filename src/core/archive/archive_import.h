#pragma once

#include "beacon_archive.h"

#include "beacon/beacon_source.h"
#include "result/result.h"

#include <QString>

#include <optional>
#include <vector>

class DecodeSession;

// What one file brought to the archive.
struct FileImport
{
    BeaconArchive::Counts counts;
    qsizetype skipped = 0;   // rows of an export that are no frame, frames with a broken escape
};

// Reads a KISS log, a recording or a SatNOGS DB export as decoding it would
// (only beacons from `source`, where given) and adds its beacons to the
// archive, all of the file or none.
Result<FileImport> ImportLogFile(BeaconArchive &archive, const QString &path, const std::optional<BeaconSource> &source);

// The beacons of a decoded session as the archive keeps them. Their frames
// and stamp texts point into the session's memory: it outlives them.
std::vector<ArchivedBeacon> SessionBeacons(const DecodeSession &session, bool fromExport, const QString &sourceName);
