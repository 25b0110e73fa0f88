#pragma once

#include "channel_rows.h"

#include <QString>

class BeaconStore;

// What became of an export, and the status line that tells the user.
struct ExportOutcome
{
    enum Result { Written, NoInputFile, Failed };
    Result result;
    QString status;   // "<path> has been written", "<path> could not be written: <why>", "no input file"
};

// The CSV file beside the log decoded last (`currentLogPath`, empty before any).
ExportOutcome SaveCsvFile(const QString &currentLogPath, const BeaconStore &store);

// The TLM report beside the log decoded last, its channel table from `rows`.
ExportOutcome SaveTlmReport(const QString &currentLogPath, const BeaconStore &store,
                            const ChannelRowTexts &rows);
