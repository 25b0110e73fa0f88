/*
 * Builds the beacon view's channel rows straight from a store slot, reading each value through the
 * store; slots outside 1 to BeaconCount get captions and units only.
 */
#include "channel_rows.h"

#include "beacon/beacon_store.h"

ChannelRowTexts ShownChannelRows(const BeaconStore &store, int slot)
{
    const bool filled = slot >= 1 && slot <= store.BeaconCount();
    ChannelRowTexts rows;
    for (int c = 0; c < ChannelCount; ++c) {
        const Channel &channel = Channels[size_t(c)];
        rows[c].caption = QString::fromLatin1(channel.caption);
        rows[c].unit = QString::fromLatin1(channel.unit);
        if (filled)
            rows[c].value = ChannelDisplayText(c, store.value(slot, c));
    }
    return rows;
}
