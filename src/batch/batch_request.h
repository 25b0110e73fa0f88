#pragma once

#include "batch_archive.h"
#include "batch_export.h"

#include "beacon/beacon_source.h"
#include "orbit/orbit_station.h"
#include "result/result.h"

#include <QString>
#include <QStringList>

#include <optional>

class QCommandLineParser;
struct SettingsValues;

// What a command line without the station's work asks the batch programs
// for, read once by `main`: what to read, what to write, and what to do to
// the archive instead. Nothing past `main` sees the parser.
struct BatchRequest
{
    // What to read: the logs, or the span of the archive.
    QStringList logs;
    std::optional<QString> archive;   // --archive DB: its span instead of the logs
    SpanRequest span;
    std::optional<BeaconSource> source;   // only its data frames are beacons

    // What to write: a listing on standard output, or exports.
    enum class Listing { Beacons, Frames, Summary };
    Listing listing = Listing::Beacons;
    ExportRequest exports;

    // What to do to the archive instead of reading it: add the logs to it,
    // decode its beacons again, copy what another archive lacks.
    bool import = false;
    bool redecode = false;
    std::optional<QString> syncTo;   // --archive-sync URL

    bool upkeep() const { return redecode || syncTo.has_value(); }

    // The orbit: the element file (--tle, or TLE of conf.ini), the NORAD
    // number that picks our sets out of it and the station's place, all of
    // conf.ini; --passes lists the passes of the span instead of beacons.
    std::optional<QString> elements;
    std::optional<int> norad;
    std::optional<OrbitStation> station;
    bool passes = false;
};

// --frames, --summary and the exports' options (--csv, --tlm, --beacon N).
void AddListingOptions(QCommandLineParser &parser);
// The archive's options: --archive DB, --import, --from T, --to T,
// --archive-sync URL, --archive-redecode.
void AddArchiveOptions(QCommandLineParser &parser);
// The orbit's options: --tle FILE, --passes.
void AddOrbitOptions(QCommandLineParser &parser);
// The names of the two that decide what a run does.
inline const QString ArchiveName = QStringLiteral("archive");
inline const QString ImportName = QStringLiteral("import");

// The request the parsed options make, with the beacons' `source` and what
// conf.ini's `settings` say of the orbit; the
// usage error, in words without the program's name, when the options go
// together with neither each other nor the logs.
Result<BatchRequest> ReadBatchRequest(const QCommandLineParser &parser, const std::optional<BeaconSource> &source,
                                      const SettingsValues &settings);
