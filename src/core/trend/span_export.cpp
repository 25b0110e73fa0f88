/*
 * Copies the beacons whose reception time falls in a span into a store over the same frames, in
 * index order, and writes that store with the chosen format.
 */
#include "span_export.h"

#include "trend_index.h"

#include "beacon/beacon_store.h"
#include "beacon/shown_channel_rows.h"

bool WriteSpanExport(QIODevice &out, const ExportFormat &format, const BeaconStore &store, const FrameLog &frames,
                     const TrendIndex &index, const TimeSpan &span)
{
    BeaconStore part(frames);
    // The + 1 makes the end inclusive, so beacons received exactly at span.end are kept.
    const qsizetype end = index.firstAtOrAfter(span.end + 1);
    for (qsizetype i = index.firstAtOrAfter(span.begin); i < end; ++i)
        part.addCopy(store, index.slot(i));
    const ChannelRowTexts rows = ShownChannelRows(part, part.BeaconCount());
    return format.write(out, {part, rows});
}
