#pragma once

#include "beacon_format.h"

#include <QString>

#include <array>

// How the beacon view writes a channel's value.
enum class DisplayForm { ModeName, TwoDecimals, Number };

// Everything about one channel of the beacon: what the view calls it, the
// byte of the un-escaped frame it is made from (offset 0 is the KISS command
// byte), how that byte becomes the engineering value, and how the value reads.
struct Channel
{
    const char *caption;
    const char *unit;   // empty for the mode
    int offset;
    double (*convert)(double byte);
    DisplayForm form;
};

namespace ChannelConversion {
constexpr double raw(double b) { return b; }
constexpr double batteryVoltage(double b) { return (b + 60) / 20; }
// Divide before multiplying: the other order changes the last bit.
constexpr double batteryCurrent(double b) { return (b - 123) / 127 * 1000; }
constexpr double busCurrent(double b) { return b * 25; }
constexpr double temperature(double b) { return (b - 60) / 4; }
}

// The channels in the order the view, the exports and the listing give them.
// A new channel is a new row here (and a place for its row in the window).
inline constexpr std::array<Channel, 8> Channels = {{
    {"Mode", "", 36, ChannelConversion::raw, DisplayForm::ModeName},
    {"Batt Voltage", "V", 37, ChannelConversion::batteryVoltage, DisplayForm::TwoDecimals},
    {"Batt Current", "mA", 38, ChannelConversion::batteryCurrent, DisplayForm::TwoDecimals},
    {"3V3 Bus Current", "mA", 39, ChannelConversion::busCurrent, DisplayForm::TwoDecimals},
    {"5V Bus Current", "mA", 40, ChannelConversion::busCurrent, DisplayForm::TwoDecimals},
    {"COMM Temperature", "C", 41, ChannelConversion::temperature, DisplayForm::Number},
    {"EPS Temperature", "C", 42, ChannelConversion::temperature, DisplayForm::Number},
    {"Battery Temperature", "C", 43, ChannelConversion::temperature, DisplayForm::Number},
}};

constexpr int ChannelCount = int(Channels.size());

static_assert(
    [] {
        for (const Channel &channel : Channels) {
            if (channel.offset < 1 || channel.offset >= BeaconFormat::FrameLength)
                return false;
        }
        return true;
    }(),
    "every channel is made from a byte of the beacon after the KISS command byte");

// Engineering value of channel `index` for its source byte b.
inline double ChannelValue(int index, unsigned char b)
{
    return Channels[size_t(index)].convert(b);
}

// Engineering value of channel `index` in a beacon frame.
inline double ChannelValueIn(const unsigned char *frame, int index)
{
    const Channel &channel = Channels[size_t(index)];
    return channel.convert(frame[channel.offset]);
}

// The text the beacon view shows for a value of channel `index`.
QString ChannelDisplayText(int index, double value);
