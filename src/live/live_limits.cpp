/*
 * Tracks which channels are out of their limits during live reception and says each change. Once
 * attached, each decoded beacon frame goes through the watch. Its events update a per-channel
 * record of the newest out-of-range event and the time every channel was back, and each event is
 * emitted as text and as a JSON line. stateText reads that record for a status line.
 */
#include "live_limits.h"

#include "live_decoder.h"

#include "beacon/time_stamp.h"

#include <algorithm>

LiveLimits::LiveLimits(const LimitSet &limits, QObject *parent)
    : QObject(parent)
    , m_levels(limits)
    , m_watch(limits)
{
}

void LiveLimits::attach(LiveDecoder &decoder)
{
    // With no channel limited, nothing is connected, so the watch never runs and stateText stays
    // empty.
    if (m_levels.any())
        connect(&decoder, &LiveDecoder::beaconReceived, this, &LiveLimits::beaconReceived);
}

void LiveLimits::beaconReceived(int slot, const QByteArray &frame, qint64 rxMsecs)
{
    const auto *bytes = reinterpret_cast<const unsigned char *>(frame.constData());
    for (const LimitEvent &event : m_watch.update(bytes, slot, rxMsecs)) {
        // InRange clears the channel's entry; any other level replaces it, so only the newest
        // event per channel is kept.
        if (event.level == LimitLevel::InRange)
            m_out[size_t(event.channel)].reset();
        else
            m_out[size_t(event.channel)] = event;
        // Recomputed after every event: channel 3 out, then back at t2, sets t2; channel 5 going
        // out afterwards clears it again.
        const bool allBack = std::none_of(m_out.begin(), m_out.end(), [](const auto &out) { return out.has_value(); });
        m_allBackMsecs = allBack ? std::optional<qint64>(event.rxMsecs) : std::nullopt;
        emit changed(LimitEventText(event, m_watch.limits()), LimitEventJson(event, m_watch.limits()));
    }
}

QString LiveLimits::stateText() const
{
    QStringList out;
    for (const std::optional<LimitEvent> &event : m_out) {
        if (event)
            out << LimitEventText(*event, m_watch.limits());
    }
    if (!out.isEmpty())
        return out.join(QLatin1String("; "));
    // No event yet: nothing to say.
    if (!m_allBackMsecs)
        return QString();
    // An empty stamp drops the " since ..." part.
    const QByteArray since = UtcStampText(*m_allBackMsecs);
    return QLatin1String("all channels within limits again")
           + (since.isEmpty() ? QString() : QLatin1String(" since ") + QLatin1String(since));
}
