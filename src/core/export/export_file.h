#pragma once

#include "export_formats.h"
#include "journal/save_whole.h"
#include "result/result.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <functional>

class QIODevice;


// The export file beside a log: the log's path with the extension of its file
// name (from the last "." of the file name on) replaced by `extension`, which
// starts with its dot (".csv"). A dot in a directory name is no extension; a
// file name without a dot gets `extension` appended. Empty for an empty path.
QString ExportPath(const QString &logPath, const QString &extension);

// True when `path` is one of `logs`, however either is spelt and through
// any symbolic link: a file written there would destroy a log of the load.
bool IsLogOfLoad(const QString &path, const QStringList &logs);
// Why such a file is not written.
inline const QString LogOfLoadReason = QStringLiteral("it is one of the logs read");

// The file of `format` beside the log decoded last (`currentLogPath`, empty
// before any); never over one of `logsOfLoad`, the logs of that load. Gives
// the path written, as the user writes it.
Result<QString> SaveExport(const ExportFormat &format, const QString &currentLogPath, const QStringList &logsOfLoad,
                         const ExportInput &input);

// What became of an export, as the status line and the batch program say it:
// "<path> has been written", "<path> could not be written: <why>", "no input
// file".
QString ExportStatusText(const Result<QString> &saved);
