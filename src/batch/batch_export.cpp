#include "batch_export.h"
#include "exit_status.h"

#include "beacon/beacon_store.h"
#include "export/export_file.h"
#include "session/log_order.h"

#include <QCommandLineParser>

#include <algorithm>
#include <cstdio>

namespace {
const QString BeaconName = QStringLiteral("beacon");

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

void AddExportOptions(QCommandLineParser &parser)
{
    for (const ExportFormat *format : ExportFormats) {
        if (*format->option != '\0')
            parser.addOption({QLatin1String(format->option), QLatin1String(format->optionHelp)});
    }
    parser.addOptions({
        {BeaconName, QStringLiteral("The beacon whose values fill the TLM report's channel table (default 1)."),
         QStringLiteral("N"), QStringLiteral("1")},
    });
}

Result<ExportRequest> ReadExportRequest(const QCommandLineParser &parser)
{
    ExportRequest request;
    for (const ExportFormat *format : ExportFormats) {
        if (*format->option != '\0' && parser.isSet(QLatin1String(format->option)))
            request.formats.append(format);
    }
    bool number = false;
    request.shownSlot = parser.value(BeaconName).toInt(&number);
    if (!number || request.shownSlot < 1)
        return Failure{QStringLiteral("--beacon takes a beacon number from 1 on"), {}, {}};
    if (parser.isSet(BeaconName) && !request.formats.contains(&TlmExport))
        return Failure{QStringLiteral("--beacon goes with --tlm"), {}, {}};
    return request;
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
