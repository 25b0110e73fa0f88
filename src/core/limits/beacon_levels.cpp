/*
 * Fills a 256-entry level table per channel by converting every byte value. It also lists each
 * channel that has limits, with its frame offset, for forEachOut to scan.
 */
#include "beacon_levels.h"

BeaconLevels::BeaconLevels(const LimitSet &limits)
{
    for (int c = 0; c < ChannelCount; ++c) {
        const ChannelLimits &channel = limits.channels[size_t(c)];
        for (int b = 0; b < 256; ++b)
            m_levels[size_t(c)][size_t(b)] = channel.levelOf(ChannelValue(c, static_cast<unsigned char>(b)));
        m_channelWatched[size_t(c)] = channel.any();
        if (channel.any())
            m_watched[size_t(m_watchedCount++)] = Watched{c, Channels[size_t(c)].offset, &m_levels[size_t(c)]};
    }
}
