/*
 * Builds the beacon view's channel rows: captions and units always come from the channel table,
 * values only when a beacon is given.
 */
#include "shown_channel_rows.h"

#include "beacon_store.h"

ChannelRowTexts ShownChannelRows(const BeaconStore &store, int slot)
{
    // Slots above BeaconCount may still hold a beacon of an earlier load; they show empty values.
    if (slot < 1 || slot > store.BeaconCount())
        return ShownChannelRows(nullptr);
    const BeaconRecord record = store.record(slot);
    return ShownChannelRows(&record);
}

ChannelRowTexts ShownChannelRows(const BeaconRecord *record)
{
    ChannelRowTexts rows;
    for (int c = 0; c < ChannelCount; ++c) {
        const Channel &channel = Channels[size_t(c)];
        rows[c].caption = QString::fromLatin1(channel.caption);
        rows[c].unit = QString::fromLatin1(channel.unit);
        if (record)
            rows[c].value = ChannelDisplayText(c, record->Values[size_t(c)]);
    }
    return rows;
}
