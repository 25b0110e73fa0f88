#include "live_limits.h"

#include "live_decoder.h"

LiveLimits::LiveLimits(const LimitSet &limits, QObject *parent)
    : QObject(parent)
    , m_levels(limits)
    , m_watch(limits)
{
}

void LiveLimits::attach(LiveDecoder &decoder)
{
    if (m_levels.any())
        connect(&decoder, &LiveDecoder::beaconReceived, this, &LiveLimits::beaconReceived);
}

void LiveLimits::beaconReceived(int slot, const QByteArray &frame, qint64 rxMsecs)
{
    const auto *bytes = reinterpret_cast<const unsigned char *>(frame.constData());
    for (const LimitEvent &event : m_watch.update(bytes, slot, rxMsecs))
        emit changed(LimitEventText(event, m_watch.limits()), LimitEventJson(event, m_watch.limits()));
}
