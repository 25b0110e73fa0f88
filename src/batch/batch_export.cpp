#include "batch_export.h"

#include "beacon/beacon_store.h"
#include "export/channel_rows.h"
#include "export/export_file.h"
#include "session/log_order.h"

#include <QCommandLineParser>

#include <algorithm>
#include <cstdio>

namespace {
const QString CsvName = QStringLiteral("csv");
const QString TlmName = QStringLiteral("tlm");
const QString BeaconName = QStringLiteral("beacon");

constexpr int ExitUsage = 2;
constexpr int ExitUnwritten = 3;

bool report(const ExportOutcome &outcome)
{
    if (outcome.result == ExportOutcome::Written) {
        std::printf("%s\n", qPrintable(outcome.status));
        return true;
    }
    std::fprintf(stderr, "quendar-decode: %s\n", qPrintable(outcome.status));
    return false;
}
}

void AddExportOptions(QCommandLineParser &parser)
{
    parser.addOptions({
        {CsvName, QStringLiteral("Write the CSV file beside the last log instead of printing beacons.")},
        {TlmName, QStringLiteral("Write the TLM report beside the last log instead of printing beacons.")},
        {BeaconName, QStringLiteral("The beacon whose values fill the TLM report's channel table (default 1)."),
         QStringLiteral("N"), QStringLiteral("1")},
    });
}

ExportRequest ReadExportRequest(const QCommandLineParser &parser, QString *error)
{
    ExportRequest request;
    request.csv = parser.isSet(CsvName);
    request.tlm = parser.isSet(TlmName);
    bool number = false;
    request.shownSlot = parser.value(BeaconName).toInt(&number);
    if (!number || request.shownSlot < 1)
        *error = QStringLiteral("quendar-decode: --beacon takes a beacon number from 1 on");
    else if (parser.isSet(BeaconName) && !request.tlm)
        *error = QStringLiteral("quendar-decode: --beacon goes with --tlm");
    return request;
}

int WriteExports(const QStringList &logs, const BeaconStore &store, const ExportRequest &request)
{
    // Slot 1 may be asked for while the logs hold no beacon: its values are
    // then empty, as the view shows them before any beacon.
    if (request.tlm && request.shownSlot > std::max(1, store.BeaconCount())) {
        std::fprintf(stderr, "quendar-decode: no beacon %d: the logs hold %d\n",
                     request.shownSlot, store.BeaconCount());
        return ExitUsage;
    }
    const QString lastLog = SortLogPaths(logs).last();
    bool ok = true;
    if (request.csv)
        ok = report(SaveCsvFile(lastLog, logs, store)) && ok;
    if (request.tlm)
        ok = report(SaveTlmReport(lastLog, logs, store, ShownChannelRows(store, request.shownSlot))) && ok;
    return ok ? 0 : ExitUnwritten;
}
