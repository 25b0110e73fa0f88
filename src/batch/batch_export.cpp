#include "batch_export.h"
#include "exit_status.h"

#include "beacon/beacon_store.h"
#include "beacon/shown_channel_rows.h"
#include "export/export_file.h"
#include "session/log_order.h"

#include <algorithm>
#include <cstdio>

namespace {
bool report(const Result<QString> &saved)
{
    if (saved) {
        std::printf("%s\n", qPrintable(ExportStatusText(saved)));
        return true;
    }
    std::fprintf(stderr, "quendar-decode: %s\n", qPrintable(ExportStatusText(saved)));
    return false;
}
}

int WriteExports(const QStringList &logs, const BeaconStore &store, const ExportRequest &request)
{
    // Slot 1 may be asked for while the logs hold no beacon: its values are
    // then empty, as the view shows them before any beacon.
    if (request.formats.contains(&TlmExport) && request.shownSlot > std::max(1, store.BeaconCount())) {
        std::fprintf(stderr, "quendar-decode: no beacon %d: the logs hold %d\n",
                     request.shownSlot, store.BeaconCount());
        return ExitUsage;
    }
    const QString lastLog = SortLogPaths(logs).last();
    const ChannelRowTexts rows = ShownChannelRows(store, request.shownSlot);
    bool ok = true;
    for (const ExportFormat *format : request.formats)
        ok = report(SaveExport(*format, lastLog, logs, {store, rows})) && ok;
    return ok ? 0 : ExitUnwritten;
}
