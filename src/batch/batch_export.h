#pragma once

#include "result/result.h"

#include <QList>
#include <QString>
#include <QStringList>

class BeaconStore;
struct ExportFormat;

// The exports a command line asks for.
struct ExportRequest
{
    QList<const ExportFormat *> formats;   // in the order of the format table
    int shownSlot = 1;   // the beacon whose values fill the report's channel table

    bool any() const { return !formats.isEmpty(); }
};

// Writes the exports beside the last of `logs` in the order they were read,
// never over any of them, and prints their status lines, written ones on
// standard output, failures on standard error. The exit status.
int WriteExports(const QStringList &logs, const BeaconStore &store, const ExportRequest &request);
