/*
 * Keeps one level per channel across beacons and reports each change as a LimitEvent, which can be
 * formatted as a sentence or a JSON line. update skips channels without limits and asks nextLevel
 * for the rest. Levels start InRange, so a first beacon already outside a limit produces an event.
 */
#include "limit_watch.h"

#include "beacon/time_stamp.h"

#include <QLocale>

#include <charconv>

namespace {
int severity(LimitLevel level)
{
    // 0 means in range, 1 yellow and 2 red; comparing these tells whether a level got worse.
    return level == LimitLevel::InRange ? 0 : IsRed(level) ? 2 : 1;
}

QString valueText(double value)
{
    return QString::number(value, 'g', QLocale::FloatingPointShortest);
}

QString withUnit(double value, int channel)
{
    const QLatin1String unit(Channels[size_t(channel)].unit);
    return unit.isEmpty() ? valueText(value) : valueText(value) + QLatin1Char(' ') + unit;
}

QByteArray jsonNumber(double value)
{
    char text[32];
    // to_chars with no format gives the shortest text that reads back as the same double.
    return QByteArray(text, std::to_chars(text, text + sizeof text, value).ptr - text);
}
}

LimitLevel LimitWatch::nextLevel(const ChannelLimits &limits, LimitLevel current, double value)
{
    const LimitLevel plain = limits.levelOf(value);
    // A move out of InRange, to a level as bad or worse, or across to the other side is taken at
    // once.
    if (current == LimitLevel::InRange || severity(plain) >= severity(current)
        || (plain != LimitLevel::InRange && IsLow(plain) != IsLow(current)))
        return plain;
    // On the way back in, the value must clear each limit by the hysteresis.
    const LimitLevel held = limits.narrowed().levelOf(value);
    // Take yellowHigh 10 with hysteresis 1, current YellowHigh and value 9.5. plain is InRange,
    // but the narrowed limit, just above 9, still puts 9.5 past it, so YellowHigh stays.
    if (held == LimitLevel::InRange || IsLow(held) != IsLow(current))
        return plain;
    // From red, a value that is past only the narrowed yellow limit drops to yellow rather than to
    // in range.
    return severity(held) < severity(current) ? held : current;
}

QList<LimitEvent> LimitWatch::update(const std::array<double, ChannelCount> &values, int slot, qint64 rxMsecs)
{
    QList<LimitEvent> events;
    for (int c = 0; c < ChannelCount; ++c) {
        const ChannelLimits &limits = m_limits.channels[size_t(c)];
        if (!limits.any())
            continue;
        const double value = values[size_t(c)];
        LimitLevel &level = m_levels[size_t(c)];
        const LimitLevel next = nextLevel(limits, level, value);
        if (next == level)
            continue;
        events.append(LimitEvent{c, next, level, value, slot, rxMsecs});
        level = next;
    }
    return events;
}

QList<LimitEvent> LimitWatch::update(const unsigned char *frame, int slot, qint64 rxMsecs)
{
    std::array<double, ChannelCount> values{};
    for (int c = 0; c < ChannelCount; ++c)
        values[size_t(c)] = ChannelValueIn(frame, c);
    return update(values, slot, rxMsecs);
}

QString LimitEventText(const LimitEvent &event, const LimitSet &limits)
{
    QString text = QLatin1String(Channels[size_t(event.channel)].caption) + QLatin1Char(' ')
                   + withUnit(event.value, event.channel);
    if (event.level == LimitLevel::InRange) {
        text += QLatin1String(" back within limits");
    } else {
        const double limit = *limits.channels[size_t(event.channel)].limitOf(event.level);
        text += (IsLow(event.level) ? QLatin1String(" below ") : QLatin1String(" above "))
                + LimitLevelWords(event.level) + QLatin1Char(' ') + withUnit(limit, event.channel);
    }
    // The since clause is left out whenever the stamp text is empty.
    const QByteArray since = UtcStampText(event.rxMsecs);
    if (!since.isEmpty())
        text += QLatin1String(" since ") + QLatin1String(since);
    return text;
}

QByteArray LimitEventJson(const LimitEvent &event, const LimitSet &limits)
{
    const Channel &channel = Channels[size_t(event.channel)];
    QByteArray line = QByteArray("{\"event\":\"limit\",\"channel\":\"") + channel.caption + "\",\"state\":\""
                      + LimitLevelName(event.level) + "\",\"was\":\"" + LimitLevelName(event.was)
                      + "\",\"value\":" + jsonNumber(event.value);
    // The limit key appears only when limitOf gives one, so a back-in-range event has none.
    if (const std::optional<double> limit = limits.channels[size_t(event.channel)].limitOf(event.level))
        line += ",\"limit\":" + jsonNumber(*limit);
    line += QByteArray(",\"unit\":\"") + channel.unit + "\",\"slot\":" + QByteArray::number(event.slot);
    const QByteArray since = UtcStampText(event.rxMsecs);
    if (!since.isEmpty())
        line += ",\"rx_time\":\"" + since + '"';
    return line + '}';
}
