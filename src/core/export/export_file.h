#pragma once

#include "export_formats.h"

#include <QString>
#include <QStringList>

// What became of an export, and the status line that tells the user.
struct ExportOutcome
{
    enum Result { Written, NoInputFile, Failed };
    Result result;
    QString status;   // "<path> has been written", "<path> could not be written: <why>", "no input file"
};

// True when `path` is one of `logs`, however either is spelt and through
// any symbolic link: a file written there would destroy a log of the load.
bool IsLogOfLoad(const QString &path, const QStringList &logs);
// Why such a file is not written.
inline const QString LogOfLoadReason = QStringLiteral("it is one of the logs read");

// The file of `format` beside the log decoded last (`currentLogPath`, empty
// before any); never over one of `logsOfLoad`, the logs of that load.
ExportOutcome SaveExport(const ExportFormat &format, const QString &currentLogPath, const QStringList &logsOfLoad,
                         const ExportInput &input);
