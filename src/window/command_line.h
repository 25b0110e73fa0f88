#pragma once

#include "live_run.h"

#include "beacon/beacon_source.h"

#include <QStringList>

#include <optional>

// What the window program was asked for on its command line.
struct WindowCommandLine
{
    QStringList logs;   // absolute paths, loaded as if chosen in the dialog
    std::optional<LiveRunSetup> live;     // live reception, after the logs
    std::optional<BeaconSource> source;   // only its data frames are beacons: --source, or conf.ini's SOURCE
    bool sourceGiven = false;             // by --source
};

// Reads the arguments (argv[0] first) before any window exists, so that
// --help, --version and a bad option need no display; `programDir` may hold
// the conf.ini that completes the station. When the program is to end at
// once, `exitCode` is set and the text has been printed.
std::optional<WindowCommandLine> ParseWindowCommandLine(const QStringList &arguments, const QString &programDir,
                                                        int *exitCode);
