#pragma once

#include "json_lines.h"

#include "beacon/channel_table.h"
#include "beacon/shown_channel_rows.h"

#include <QString>

#include <array>

class BeaconStore;
class QIODevice;

// The CSV export: a header naming the eight channels, then one line for each
// slot 1 to BeaconCount with the slot's eight values in the file's form of
// the locale's numbers (FileTextForm); every field is closed by ";". False when
// the device took fewer bytes than written.
bool WriteCsv(QIODevice &out, const BeaconStore &store);

// The report's first line, 56 characters: the program's name and a credit.
QString TlmTitleLine();

// The TLM report: title, a rule of "=", the reception time of every slot 1 to
// BeaconCount, and the channel rows as the view shows them, in the file's form
// (FileTextForm), two to a line in fixed-width columns. False when the device
// took fewer bytes, or a row holds a character without a Latin-1 form.
bool WriteTlmReport(QIODevice &out, const BeaconStore &store, const ChannelRowTexts &shownRows);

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
