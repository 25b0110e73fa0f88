#pragma once

#include "channel_rows.h"
#include "csv_writer.h"
#include "json_lines.h"
#include "tlm_report.h"

#include <array>

// What any export is made from: the beacons, and the channel rows as the view
// shows them, which fill the TLM report's channel table.
struct ExportInput
{
    const BeaconStore &store;
    const ChannelRowTexts &shownRows;
};

// One export format. A new format is one more row of ExportFormats: the
// window's menu, the batch program's options and the tests read them there.
struct ExportFormat
{
    const char *name;          // as a message names the format
    const char *extension;     // of the file beside the log, with its dot
    const char *option;        // the batch program's option; empty: none
    const char *optionHelp;
    const char *menuCaption;   // the window's command; empty: not in the menu
    const char *menuName;      // the command's object name
    bool (*write)(QIODevice &out, const ExportInput &input);   // false when the device took fewer bytes
};

inline constexpr ExportFormat CsvExport{
    "CSV file", ".csv", "csv", "Write the CSV file beside the last log instead of printing beacons.",
    "Write CSV File", "WriteCSVFile",
    [](QIODevice &out, const ExportInput &input) { return WriteCsv(out, input.store); }};

inline constexpr ExportFormat TlmExport{
    "TLM report", ".tlm", "tlm", "Write the TLM report beside the last log instead of printing beacons.",
    "Write TLM File", "WriteTLMFile",
    [](QIODevice &out, const ExportInput &input) { return WriteTlmReport(out, input.store, input.shownRows); }};

// The batch program prints it on standard output when it writes no file; the
// window offers no command for it.
inline constexpr ExportFormat JsonLinesExport{
    "JSON Lines", ".jsonl", "", "", "", "",
    [](QIODevice &out, const ExportInput &input) { return WriteJsonLines(out, input.store); }};

// In the order the menu lists them and the batch program writes them.
inline constexpr std::array<const ExportFormat *, 3> ExportFormats = {&CsvExport, &TlmExport, &JsonLinesExport};
