#pragma once

#include "live_run.h"

#include "beacon/beacon_source.h"
#include "result/result.h"
#include "settings/station_source.h"

#include <QCommandLineParser>

#include <optional>

// The options of live reception, declared and checked once for both
// programs: a source of each kind, --record, --source, the submission's and
// --mqtt. `words` put each source's option in the program's own terms.
void AddLiveRunOptions(QCommandLineParser &parser, const LiveOptionWords &words);
// One of the options above: what a live run takes.
bool IsLiveRunOption(const QString &name);

// The live run the command line asks for; nothing when it names no source
// (the submission's options are then the caller's). The failure says why in
// words without the program's name; its path is conf.ini's when conf.ini can
// mend it (MissingStationKeys names the keys).
Result<std::optional<LiveRunSetup>> ReadLiveRunOptions(const QCommandLineParser &parser,
                                                      const QString &settingsPath);
