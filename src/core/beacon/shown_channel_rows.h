#pragma once

#include "channel_table.h"

#include <QString>

#include <array>

class BeaconStore;
struct BeaconRecord;

// One channel row of the beacon view as it reads on screen.
struct ChannelRowText
{
    QString caption;
    QString value;   // empty while no beacon is shown
    QString unit;
};

using ChannelRowTexts = std::array<ChannelRowText, ChannelCount>;

// The rows the view shows for `slot`: captions and units of the channel table,
// values in their display forms. A slot that holds no beacon of the store
// (outside 1 to BeaconCount) shows empty values.
ChannelRowTexts ShownChannelRows(const BeaconStore &store, int slot);
// The same for a beacon already read; null shows empty values.
ChannelRowTexts ShownChannelRows(const BeaconRecord *record);
