#pragma once

#include "batch_request.h"

#include "limits/channel_limits.h"

#include <QString>
#include <QStringList>

class DecodeSession;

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

// limits.ini, its bad lines said and left out; without the file nothing has
// limits.
LimitSet ReadLimits();

// False when a log cannot be opened: the logs after it are not read. Rows
// of an export that were skipped, and damaged frames, are said.
bool DecodeLogs(DecodeSession &session, const QStringList &logs);

// What a command line without the station's options asks for: logs or the
// archive, read and listed or exported, or the archive's import and upkeep.
// The exit status.
int RunLogsOrArchive(const BatchRequest &request);

// The exports beside the last of `exportBeside`, or the listing the request
// asks for on standard output. The exit status: `allRead` false, the logs
// were not all read.
int PrintDecoded(const DecodeSession &session, bool allRead, const QStringList &exportBeside,
                 const BatchRequest &request);
