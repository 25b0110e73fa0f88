#include "archive_import.h"

#include "beacon/beacon_format.h"
#include "satnogs/satnogs_export.h"
#include "session/decode_session.h"

#include <QFile>
#include <QFileInfo>

namespace {
bool isExport(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) && LooksLikeSatnogsExport(file.peek(SatnogsHeadLength));
}

TimeOrigin originOf(const BeaconStore &store, int slot, bool fromExport)
{
    if (!store.rxMsecs(slot))
        return TimeOrigin::None;
    if (!store.binaryStamped(slot))
        return TimeOrigin::TextStamp;
    return fromExport ? TimeOrigin::ExportRow : TimeOrigin::BinaryStamp;
}
}

// The beacons under one stamp share its time: it is read once for them.
std::vector<ArchivedBeacon> SessionBeacons(const DecodeSession &session, bool fromExport, const QString &sourceName)
{
    const BeaconStore &store = session.beacons();
    const QString kind = fromExport ? QStringLiteral("export") : QStringLiteral("log");
    std::vector<ArchivedBeacon> beacons;
    beacons.reserve(size_t(store.BeaconCount()));
    ArchivedBeacon beacon;
    beacon.sourceKind = kind;
    beacon.sourceName = sourceName;
    qsizetype stamp = -2;   // none read yet
    for (int slot = 1; slot <= store.BeaconCount(); ++slot) {
        if (store.stampFrame(slot) != stamp) {
            stamp = store.stampFrame(slot);
            beacon.rxMsecs = store.rxMsecs(slot);
            beacon.timeOrigin = originOf(store, slot, fromExport);
            beacon.timeText = store.rxTimeBytes(slot);
        }
        beacon.frame = QByteArray::fromRawData(reinterpret_cast<const char *>(store.beaconFrame(slot)),
                                               BeaconFormat::FrameLength);
        const QStringList *observers = store.observers(slot);
        beacon.stations = observers ? *observers : QStringList();
        beacons.push_back(beacon);
    }
    return beacons;
}

Result<FileImport> ImportLogFile(BeaconArchive &archive, const QString &path, const std::optional<BeaconSource> &source)
{
    Result<ImportRead> read = ReadForImport(path, source);
    if (!read)
        return read.failure();
    return AddImportRead(archive, std::move(read.value()));
}

Result<ImportRead> ReadForImport(const QString &path, const std::optional<BeaconSource> &source)
{
    ImportRead read;
    read.session = std::make_unique<DecodeSession>();
    read.session->setBeaconSource(source);
    if (Result<> decoded = read.session->decodeLogFile(path); !decoded)
        return decoded.failure();
    read.skipped = read.session->skippedRows().count + read.session->brokenEscapeFrames();
    read.beacons = SessionBeacons(*read.session, isExport(path), QFileInfo(path).absoluteFilePath());
    return read;
}

Result<FileImport> AddImportRead(BeaconArchive &archive, ImportRead read)
{
    const Result<BeaconArchive::Counts> added = archive.add(std::move(read.beacons));
    if (!added)
        return added.failure();
    return FileImport{*added, read.skipped};
}

Result<FileImport> ImportLogPiece(BeaconArchive &archive, const LogPiece &piece,
                                  const std::optional<BeaconSource> &source,
                                  const BeaconArchive::MetaValues &alongside)
{
    DecodeSession session;
    session.setBeaconSource(source);
    if (Result<> read = session.DecodeKissPiece(piece.path, piece.from, piece.to, piece.stamp); !read)
        return read.failure();
    FileImport import;
    import.skipped = session.brokenEscapeFrames();
    const Result<BeaconArchive::Counts> added =
        archive.add(SessionBeacons(session, false, QFileInfo(piece.path).absoluteFilePath()), alongside);
    if (!added)
        return added.failure();
    import.counts = *added;
    return import;
}
