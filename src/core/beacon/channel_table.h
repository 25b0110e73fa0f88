#pragma once

#include "beacon_format.h"

#include <QString>

#include <array>

// How the beacon view writes a channel's value.
enum class DisplayForm { ModeName, TwoDecimals, Number };

struct Channel
{
    const char *caption;
    const char *unit;   // empty for the mode
    DisplayForm form;
};

const std::array<Channel, ChannelCount> &ChannelTable();

// The text the beacon view shows for a value of channel `index`.
QString ChannelDisplayText(int index, double value);
