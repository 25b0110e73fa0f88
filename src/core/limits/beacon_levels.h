#pragma once

#include "channel_limits.h"

#include <array>

// The level of every byte value of every channel, made once from the
// limits: a listing of millions of beacons looks each value up instead of
// converting and comparing it.
class BeaconLevels
{
public:
    explicit BeaconLevels(const LimitSet &limits);

    LimitLevel level(int channel, unsigned char b) const { return m_levels[size_t(channel)][b]; }
    LimitLevel levelIn(const unsigned char *frame, int channel) const
    {
        return level(channel, frame[Channels[size_t(channel)].offset]);
    }
    // Whether any channel has a limit.
    bool any() const { return m_watched; }
    bool watched(int channel) const { return m_channelWatched[size_t(channel)]; }

private:
    std::array<std::array<LimitLevel, 256>, ChannelCount> m_levels{};
    std::array<bool, ChannelCount> m_channelWatched{};
    bool m_watched = false;
};
