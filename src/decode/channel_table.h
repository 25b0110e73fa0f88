#pragma once

#include <QString>

#include <array>

// How the beacon view writes a channel's value.
enum class DisplayForm { ModeName, TwoDecimals, Number };

struct Channel
{
    const char *caption;
    const char *unit;   // empty for the mode
    int offset;         // of the source byte in the 47-byte beacon frame
    DisplayForm form;
};

constexpr int ChannelCount = 8;

const std::array<Channel, ChannelCount> &ChannelTable();

// Engineering value of channel `index` for its source byte b.
double ChannelValue(int index, unsigned char b);

// The text the beacon view shows for a value of channel `index`.
QString ChannelDisplayText(int index, double value);
