/*
 * Classifies values against a channel's optional limits, maps levels to their limits and names,
 * and moves limits inward by the hysteresis for a value's way back. LimitSet adds queries over all
 * channels and the mode's value names.
 */
#include "channel_limits.h"

#include <algorithm>
#include <cmath>

LimitLevel ChannelLimits::levelOf(double value) const
{
    // Red limits are tried before yellow, so a value past both gets the red level, and a missing
    // limit never matches. With redLow 3.5 and yellowLow 3.6, 3.4 is RedLow, 3.55 is YellowLow and
    // 3.5 itself is InRange.
    if (redLow && value < *redLow)
        return LimitLevel::RedLow;
    if (redHigh && value > *redHigh)
        return LimitLevel::RedHigh;
    if (yellowLow && value < *yellowLow)
        return LimitLevel::YellowLow;
    if (yellowHigh && value > *yellowHigh)
        return LimitLevel::YellowHigh;
    return LimitLevel::InRange;
}

std::optional<double> ChannelLimits::limitOf(LimitLevel level) const
{
    switch (level) {
    case LimitLevel::RedLow: return redLow;
    case LimitLevel::YellowLow: return yellowLow;
    case LimitLevel::YellowHigh: return yellowHigh;
    case LimitLevel::RedHigh: return redHigh;
    case LimitLevel::InRange: break;
    }
    return std::nullopt;
}

ChannelLimits ChannelLimits::narrowed() const
{
    ChannelLimits inner = *this;
    if (hysteresis <= 0)
        return inner;
    // A value exactly the hysteresis inside is back: 3.7 + 0.1 must not
    // stay below 3.8 for the last bit of a binary fraction.
    const auto move = [this](std::optional<double> &limit, double direction) {
        if (!limit)
            return;
        // The slack scales with the largest of 1, the limit and the hysteresis, so it stays
        // relative. With limit 3.7 and hysteresis 0.1, yellowLow moves to just under 3.8.
        const double slack = 1e-9 * std::max({1.0, std::abs(*limit), hysteresis});
        *limit += direction * (hysteresis - slack);
    };
    // Low limits move up and high limits move down, towards the middle of the range.
    move(inner.redLow, 1);
    move(inner.yellowLow, 1);
    move(inner.yellowHigh, -1);
    move(inner.redHigh, -1);
    return inner;
}

bool IsRed(LimitLevel level)
{
    return level == LimitLevel::RedLow || level == LimitLevel::RedHigh;
}

bool IsLow(LimitLevel level)
{
    return level == LimitLevel::RedLow || level == LimitLevel::YellowLow;
}

const char *LimitLevelName(LimitLevel level)
{
    switch (level) {
    case LimitLevel::RedLow: return "red_low";
    case LimitLevel::YellowLow: return "yellow_low";
    case LimitLevel::YellowHigh: return "yellow_high";
    case LimitLevel::RedHigh: return "red_high";
    case LimitLevel::InRange: break;
    }
    return "in_range";
}

QString LimitLevelWords(LimitLevel level)
{
    return QString::fromLatin1(LimitLevelName(level)).replace(QLatin1Char('_'), QLatin1Char(' '));
}

bool LimitSet::any() const
{
    for (const ChannelLimits &limits : channels) {
        if (limits.any())
            return true;
    }
    return !modeNames.empty();
}

QString LimitSet::valueName(int channel, double value) const
{
    // Only whole values of channels shown by mode name are looked up; 2.5, or any other channel,
    // gives an empty string.
    if (Channels[size_t(channel)].form != DisplayForm::ModeName || value != std::floor(value))
        return {};
    const auto named = modeNames.find(int(value));
    return named == modeNames.end() ? QString() : named->second;
}
