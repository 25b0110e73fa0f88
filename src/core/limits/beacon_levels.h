#pragma once

#include "channel_limits.h"

#include <array>

// The level of every byte value of every channel, made once from the
// limits: a listing of millions of beacons looks each value up instead of
// converting and comparing it, and only for the channels that have limits.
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
    bool any() const { return m_watchedCount > 0; }
    bool watched(int channel) const { return m_channelWatched[size_t(channel)]; }

    // Calls `out(channel, level)` for each channel of a beacon frame beyond
    // a limit, in channel order.
    template <typename Out>
    void forEachOut(const unsigned char *frame, Out &&out) const
    {
        for (int i = 0; i < m_watchedCount; ++i) {
            const Watched &watched = m_watched[size_t(i)];
            const LimitLevel level = (*watched.levels)[frame[watched.offset]];
            if (level != LimitLevel::InRange)
                out(watched.channel, level);
        }
    }

private:
    struct Watched
    {
        int channel;
        int offset;
        const std::array<LimitLevel, 256> *levels;
    };

    std::array<std::array<LimitLevel, 256>, ChannelCount> m_levels{};
    std::array<bool, ChannelCount> m_channelWatched{};
    std::array<Watched, ChannelCount> m_watched{};
    int m_watchedCount = 0;
};
