#pragma once

#include "beacon/beacon_source.h"
#include "result/result.h"

#include <QString>
#include <QStringList>

#include <memory>
#include <optional>

class DecodeSession;
class QCommandLineParser;

// The archive's options: --archive DB, --import, --from T, --to T,
// --archive-sync URL, --archive-redecode.
void AddArchiveOptions(QCommandLineParser &parser);
// The names of the two that decide what a run does.
inline const QString ArchiveName = QStringLiteral("archive");
inline const QString ImportName = QStringLiteral("import");

// The span of reception times --from and --to ask for; none: every beacon.
struct SpanRequest
{
    std::optional<qint64> from;   // ms since 1970 UTC, inclusive
    std::optional<qint64> to;     // exclusive

    bool any() const { return from || to; }
};
// The usage error when a bound is no time.
Result<SpanRequest> ReadSpanRequest(const QCommandLineParser &parser);

// --import: each log into the archive, one transaction a file, a line for
// each on standard output. The exit status.
int RunImport(const QCommandLineParser &parser, const QStringList &logs, const std::optional<BeaconSource> &source);

// --archive-sync and --archive-redecode. The exit status.
int RunArchiveUpkeep(const QCommandLineParser &parser);

// Whether the command line reads or keeps the archive in a way RunImport
// or RunArchiveUpkeep does.
bool ArchiveUpkeepRequested(const QCommandLineParser &parser);

// The beacons of the span of --archive, decoded into `session`; the exit
// status on failure, with the reason said.
std::optional<int> ReadArchiveSpan(const QCommandLineParser &parser, const SpanRequest &span, DecodeSession &session);

// The beacons of `session` within the span, decoded again as the archive
// gives them back.
std::unique_ptr<DecodeSession> BeaconsWithin(const DecodeSession &session, const SpanRequest &span);

// The path exports are written beside when beacons come from the archive:
// the SQLite file, or the database's name in the working folder.
QString ArchiveExportBase(const QString &archive);

// What the archive's options cannot be given with, as a usage error says it;
// nothing when they go together.
std::optional<QString> ArchiveUsageProblem(const QCommandLineParser &parser, const QStringList &logs);
