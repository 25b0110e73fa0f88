#pragma once

#include "beacon/beacon_source.h"
#include "result/result.h"

#include <QString>
#include <QStringList>

#include <memory>
#include <optional>

class DecodeSession;

// The span of reception times --from and --to ask for; none: every beacon.
struct SpanRequest
{
    std::optional<qint64> from;   // ms since 1970 UTC, inclusive
    std::optional<qint64> to;     // exclusive

    bool any() const { return from || to; }
};

// --import: each log into `archive`, one transaction a file, a line for
// each on standard output. The exit status.
int RunImport(const QString &archive, const QStringList &logs, const std::optional<BeaconSource> &source);

// --archive-redecode when `redecode`, then --archive-sync to `syncTo` if
// given. The exit status.
int RunArchiveUpkeep(const QString &archive, bool redecode, const std::optional<QString> &syncTo);

// The beacons of the span of `archive`, decoded into `session`; the exit
// status on failure, with the reason said.
std::optional<int> ReadArchiveSpan(const QString &archive, const SpanRequest &span, DecodeSession &session);

// The beacons of `session` within the span, decoded again as the archive
// gives them back.
std::unique_ptr<DecodeSession> BeaconsWithin(const DecodeSession &session, const SpanRequest &span);

// The path exports are written beside when beacons come from the archive:
// the SQLite file, or the database's name in the working folder.
QString ArchiveExportBase(const QString &archive);
