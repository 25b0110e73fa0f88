#pragma once

#include "channel_limits.h"

#include <QByteArray>
#include <QList>

#include <array>
#include <optional>

// A channel's level changed: it went out of its range (or from one limit
// past another), or came back in.
struct LimitEvent
{
    int channel = 0;
    LimitLevel level = LimitLevel::InRange;   // the level from this beacon on
    LimitLevel was = LimitLevel::InRange;
    double value = 0;
    int slot = 0;
    qint64 rxMsecs = -1;   // the beacon's reception, milliseconds since 1970 UTC
};

// Follows the channels of beacons as they are received and tells when a
// channel leaves its range and when it is back. A value must come back
// inside a limit by the channel's hysteresis before the level goes down, so
// that a value hovering at a limit is told once, not at every beacon.
class LimitWatch
{
public:
    explicit LimitWatch(LimitSet limits) : m_limits(std::move(limits)) {}

    bool any() const { return m_limits.any(); }
    // The changes the values of one beacon make, by channel.
    QList<LimitEvent> update(const std::array<double, ChannelCount> &values, int slot, qint64 rxMsecs);
    QList<LimitEvent> update(const unsigned char *frame, int slot, qint64 rxMsecs);
    LimitLevel level(int channel) const { return m_levels[size_t(channel)]; }

    // The level after `current` for a new value.
    static LimitLevel nextLevel(const ChannelLimits &limits, LimitLevel current, double value);

    const LimitSet &limits() const { return m_limits; }

private:
    LimitSet m_limits;
    std::array<LimitLevel, ChannelCount> m_levels{};
};

// "Batt Voltage 3.45 V below red low 3.5 V since 2026-12-13 04:12:09", or
// "... back within limits since ..." when it ends.
QString LimitEventText(const LimitEvent &event, const LimitSet &limits);
// {"event":"limit","channel":...}: a line of its own kind among the
// beacons' JSON lines, without the line end.
QByteArray LimitEventJson(const LimitEvent &event, const LimitSet &limits);
