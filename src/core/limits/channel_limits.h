#pragma once

#include "beacon/channel_table.h"

#include <QString>

#include <array>
#include <map>
#include <optional>

// Where a value stands against its channel's limits. A value equal to a
// limit is still on the safe side of it: only beyond it does the colour change.
enum class LimitLevel : unsigned char { InRange, YellowLow, YellowHigh, RedLow, RedHigh };
constexpr int LimitLevelCount = 5;

// The safe ranges of one channel; any limit may be missing. `hysteresis` is
// how far a value must come back inside a limit before a watch takes it as
// back in range.
struct ChannelLimits
{
    std::optional<double> redLow;
    std::optional<double> yellowLow;
    std::optional<double> yellowHigh;
    std::optional<double> redHigh;
    double hysteresis = 0;

    bool any() const { return redLow || yellowLow || yellowHigh || redHigh; }
    LimitLevel levelOf(double value) const;
    // The limit a value of `level` lies beyond; none for InRange.
    std::optional<double> limitOf(LimitLevel level) const;
    // The same limits moved inwards by the hysteresis (a value the whole
    // hysteresis inside, rounding aside, is inside them).
    ChannelLimits narrowed() const;
};

bool IsRed(LimitLevel level);
bool IsLow(LimitLevel level);
// "red_low", "yellow_high", ... and "in_range": the names of the limits
// file's keys, as the JSON output gives them.
const char *LimitLevelName(LimitLevel level);
// "red low", "yellow high": for sentences.
QString LimitLevelWords(LimitLevel level);

// What the limits file sets for all channels: each channel's limits and the
// names of the mode's values.
struct LimitSet
{
    std::array<ChannelLimits, ChannelCount> channels{};
    std::map<int, QString> modeNames;

    bool any() const;
    LimitLevel levelOf(int channel, double value) const { return channels[size_t(channel)].levelOf(value); }
    // The name the file gives a value of a channel that shows named values;
    // empty when it names none.
    QString valueName(int channel, double value) const;
};
