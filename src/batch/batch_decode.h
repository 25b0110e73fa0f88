#pragma once

#include "batch_export.h"

#include "beacon/beacon_source.h"

#include "limits/channel_limits.h"

#include <QCommandLineOption>
#include <QString>
#include <QStringList>

#include <optional>

class DecodeSession;
class QCommandLineParser;

// Logs or the archive read, then listed or exported, and the archive kept:
// what both batch programs run of a command line that asks for nothing of
// the station's (live reception, submission).

inline const QString ProgramName = QStringLiteral("quendar-decode");

// The folder of quendar-decode, where a portable install keeps conf.ini and
// limits.ini. The station program, installed apart from it, reads them there
// too.
QString ProgramDirectory();

// Prints the reason and where to read on; returns the usage exit status.
int UsageError(const QString &message);

// --frames and --summary, and the exports' options.
struct ListingOptions
{
    QCommandLineOption frames{QStringLiteral("frames"), QStringLiteral("Print the frame log instead of the beacons.")};
    QCommandLineOption summary{QStringLiteral("summary"),
                               QStringLiteral("Print only the counts of frames, beacons and time stamps.")};

    void addTo(QCommandLineParser &parser) const;
};

// The exports the options ask for; the usage exit status when the listing's
// options go together with neither each other nor the exports.
std::optional<int> ReadListingRequest(const QCommandLineParser &parser, const ListingOptions &options,
                                      ExportRequest &exports);

// limits.ini, its bad lines said and left out; without the file nothing has
// limits.
LimitSet ReadLimits();

// False when a log cannot be opened: the logs after it are not read. Rows
// of an export that were skipped, and damaged frames, are said.
bool DecodeLogs(DecodeSession &session, const QStringList &logs);

// The rest of a command line without the station's options: logs or the
// archive, read and listed or exported, or the archive's import and upkeep.
// The exit status.
int RunLogsOrArchive(const QCommandLineParser &parser, const ListingOptions &options,
                     const std::optional<BeaconSource> &source);

// The exports beside the last of `exportBeside`, or the listing the options
// ask for on standard output. The exit status: `allRead` false, the logs
// were not all read.
int PrintDecoded(const DecodeSession &session, bool allRead, const QStringList &exportBeside,
                 const ExportRequest &exports, const QCommandLineParser &parser, const ListingOptions &options);
