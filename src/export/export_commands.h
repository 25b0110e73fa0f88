#pragma once

struct WindowContext;

// Write CSV File and Write TLM File: the file beside the log decoded last, the
// outcome on the status line.
void ExportCsv(WindowContext &context);
void ExportTlmReport(WindowContext &context);
