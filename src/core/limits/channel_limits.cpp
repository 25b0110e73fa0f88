#include "channel_limits.h"

#include <cmath>

LimitLevel ChannelLimits::levelOf(double value) const
{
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
    const auto move = [](std::optional<double> &limit, double by) {
        if (limit)
            *limit += by;
    };
    move(inner.redLow, hysteresis);
    move(inner.yellowLow, hysteresis);
    move(inner.yellowHigh, -hysteresis);
    move(inner.redHigh, -hysteresis);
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
    if (Channels[size_t(channel)].form != DisplayForm::ModeName || value != std::floor(value))
        return {};
    const auto named = modeNames.find(int(value));
    return named == modeNames.end() ? QString() : named->second;
}
