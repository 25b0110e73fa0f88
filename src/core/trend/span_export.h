#pragma once

#include "time_span.h"

#include "export/export_formats.h"

class BeaconStore;
class FrameLog;
class QIODevice;
class TrendIndex;

// The beacons received within `span`, in the order of their reception time,
// written in `format` as the whole store would be. The TLM report's channel
// table is that of the newest of them. False when the device took fewer bytes.
bool WriteSpanExport(QIODevice &out, const ExportFormat &format, const BeaconStore &store, const FrameLog &frames,
                     const TrendIndex &index, const TimeSpan &span);
