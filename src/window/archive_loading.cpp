// File > Open archive...: the beacons of a span of the station's archive,
// decoded into the store as a load of logs would, the window refreshed once.
#include "form1.h"

#include "beacon_view.h"

#include "archive/archive_span.h"
#include "archive/beacon_archive.h"
#include "session/decode_session.h"

#include <QDateTime>
#include <QDir>
#include <QScopeGuard>

namespace {
// The span's bounds in ms since 1970 UTC; the last pass is asked of the archive.
Result<std::pair<std::optional<qint64>, std::optional<qint64>>> spanBounds(BeaconArchive &archive,
                                                                           const ArchiveSpanChoice &choice)
{
    using Bounds = std::pair<std::optional<qint64>, std::optional<qint64>>;
    const qint64 now = QDateTime::currentMSecsSinceEpoch();
    constexpr qint64 Day = 24 * 60 * 60 * 1000LL;
    switch (choice.span) {
    case ArchiveSpanChoice::Day: return Bounds{now - Day, std::nullopt};
    case ArchiveSpanChoice::Week: return Bounds{now - 7 * Day, std::nullopt};
    case ArchiveSpanChoice::Month: return Bounds{now - 30 * Day, std::nullopt};
    case ArchiveSpanChoice::All: return Bounds{};
    case ArchiveSpanChoice::Dates: return Bounds{choice.from.toMSecsSinceEpoch(), choice.to.toMSecsSinceEpoch()};
    case ArchiveSpanChoice::LastPass: break;
    }
    const Result<std::optional<qint64>> newest = archive.newestMsecs();
    if (!newest)
        return newest.failure();
    if (!*newest)
        return Bounds{0, 0};   // nothing timed: an empty span
    const Result<std::vector<ArchivedBeacon>> recent = archive.span(**newest - LongestPassMsecs, **newest + 1);
    if (!recent)
        return recent.failure();
    return Bounds{LastPassStart(*recent), **newest + 1};
}

Result<std::vector<ArchivedBeacon>> readSpan(const QString &target, const ArchiveSpanChoice &choice)
{
    Result<std::unique_ptr<BeaconArchive>> archive = BeaconArchive::open(target, BeaconArchive::Access::ExistingOnly);
    if (!archive)
        return archive.failure();
    const auto bounds = spanBounds(*archive.value(), choice);
    if (!bounds)
        return bounds.failure();
    return archive.value()->span(bounds->first, bounds->second);
}
}

void Form1::MenuFileOpenArchive_Click()
{
    LoadArchive(m_archiveDialog);
}

// Reception goes on as through a load of logs: beacons that arrive meanwhile
// follow the archive's.
void Form1::LoadArchive(ArchiveSpanDialog &dialog)
{
    if (m_loading)
        return;
    const std::optional<ArchiveSpanChoice> choice = dialog.choose(this);
    if (!choice)
        return;
    m_loading = true;
    QString loadStatus;
    if (m_live) {
        m_live->decoder().hold();
        m_session.holdLiveBeaconsFrom(m_liveFirstSlot);
        m_session.dropLiveBeaconsKept();
    }
    const auto done = qScopeGuard([this, &loadStatus] {
        m_loading = false;
        if (m_live)
            resumeLiveAfterLoad(loadStatus, false);
        else
            showStatus(loadStatus);
    });
    setCursor(Qt::WaitCursor);
    const Result<std::vector<ArchivedBeacon>> beacons = readSpan(m_archive, *choice);
    unsetCursor();
    if (!beacons) {
        loadStatus = QStringLiteral("%1 cannot be opened: %2").arg(beacons.failure().path, beacons.failure().reason);
        sayOnStandardError(loadStatus);
        return;
    }
    m_view->InitChannels();
    m_session.resetCount();
    m_view->clearValues();
    m_view->goToFirst();
    // Exports go beside the SQLite file, or into the working folder named
    // after a server's database.
    const Result<ArchiveAddress> address = ParseArchiveAddress(m_archive);
    CurrentLogPath = address && address->postgres ? address->database : m_archive;
    m_session.DecodeArchivedBeacons(*beacons);
    m_view->refreshAfterLog();
    loadStatus = QStringLiteral("%1: %2 beacons").arg(QDir::toNativeSeparators(m_archive)).arg(beacons->size());
}
