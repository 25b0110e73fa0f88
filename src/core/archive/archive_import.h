#pragma once

#include "beacon_archive.h"

#include "beacon/beacon_source.h"
#include "result/result.h"

#include <QString>

#include <memory>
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

// The same in two steps, so that the next file can be read while one is
// written: a file read, its beacons (which point into its session) and what
// reading it skipped. Reading needs no archive and may run on any thread.
struct ImportRead
{
    std::unique_ptr<DecodeSession> session;
    std::vector<ArchivedBeacon> beacons;
    qsizetype skipped = 0;
};
Result<ImportRead> ReadForImport(const QString &path, const std::optional<BeaconSource> &source);
Result<FileImport> AddImportRead(BeaconArchive &archive, ImportRead read);

// A piece of a KISS log: its bytes from `from` to `to`, read after `stamp`,
// the stamp frame (without its FENDs) a reader of the whole log is under at
// `from`, none when null. Read so, the piece dates each beacon as the whole
// log does.
struct LogPiece
{
    QString path;
    qint64 from = 0;
    qint64 to = 0;
    QByteArray stamp;
};

// The beacons of a piece of a recording into the archive, with `alongside`
// (what archive_meta says of them) in the same transaction.
Result<FileImport> ImportLogPiece(BeaconArchive &archive, const LogPiece &piece,
                                  const std::optional<BeaconSource> &source,
                                  const BeaconArchive::MetaValues &alongside);

// The beacons of a decoded session as the archive keeps them. Their frames
// and stamp texts point into the session's memory: it outlives them.
std::vector<ArchivedBeacon> SessionBeacons(const DecodeSession &session, bool fromExport, const QString &sourceName);
