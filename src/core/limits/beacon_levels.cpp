#include "beacon_levels.h"

BeaconLevels::BeaconLevels(const LimitSet &limits)
{
    for (int c = 0; c < ChannelCount; ++c) {
        const ChannelLimits &channel = limits.channels[size_t(c)];
        m_channelWatched[size_t(c)] = channel.any();
        m_watched = m_watched || channel.any();
        for (int b = 0; b < 256; ++b)
            m_levels[size_t(c)][size_t(b)] = channel.levelOf(ChannelValue(c, static_cast<unsigned char>(b)));
    }
}
