/*
 * Works out the time span the trend view shows. It can zoom, pan or clamp an existing span, or
 * derive a span from the beacon times in a TrendIndex: all of them, the newest pass, or a length
 * before the newest. WithRoom and Margin add a little room so the edge beacons stay off the frame.
 */
#include "time_span.h"

#include "trend_index.h"

#include <QDateTime>

#include <algorithm>
#include <cmath>

namespace {
// Room left beside the beacons, so the first and the last are not on the frame.
constexpr double Margin = 0.02;

TimeSpan WithRoom(qint64 first, qint64 last)
{
    // A run shorter than MinimumSpanMsecs is widened about its middle: one beacon at t gives t -
    // 5200 to t + 5200.
    const qint64 length = std::max(last - first, MinimumSpanMsecs);
    const qint64 middle = first + (last - first) / 2;
    const qint64 room = qint64(double(length) * Margin);
    return {middle - length / 2 - room, middle + (length + 1) / 2 + room};
}
}

TimeSpan Zoomed(const TimeSpan &span, double factor, qint64 anchor)
{
    // Each end keeps its distance to the anchor times the factor: span 0 to 1000, anchor 250 and
    // factor 0.5 give 125 to 625.
    const double begin = double(anchor) - double(anchor - span.begin) * factor;
    const double end = double(anchor) + double(span.end - anchor) * factor;
    return {qint64(std::llround(begin)), qint64(std::llround(end))};
}

TimeSpan Panned(const TimeSpan &span, double fraction)
{
    // A fraction of 0.1 moves a 60000 ms span 6000 ms later at both ends.
    const qint64 shift = qint64(std::llround(double(span.length()) * fraction));
    return {span.begin + shift, span.end + shift};
}

TimeSpan Clamped(const TimeSpan &span, const TrendIndex &index)
{
    const qint64 longest = LatestTrustedMsecs - EarliestTrustedMsecs;
    // The length is clamped first, then the middle is kept within the beacon times, then begin is
    // limited so the middle stays inside the trusted range.
    const qint64 length = std::clamp(span.length(), MinimumSpanMsecs, longest);
    qint64 middle = span.begin + span.length() / 2;
    if (!index.isEmpty())
        middle = std::clamp(middle, index.msecs(0), index.msecs(index.size() - 1));
    qint64 begin = middle - length / 2;
    begin = std::clamp(begin, EarliestTrustedMsecs - length / 2, LatestTrustedMsecs - length / 2);
    return {begin, begin + length};
}

TimeSpan SpanOfAll(const TrendIndex &index)
{
    if (index.isEmpty()) {
        const qint64 now = QDateTime::currentMSecsSinceEpoch();
        // An empty index gets one minute centred on the current time.
        return {now - 30'000, now + 30'000};
    }
    return WithRoom(index.msecs(0), index.msecs(index.size() - 1));
}

TimeSpan SpanUpToNewest(const TrendIndex &index, qint64 length)
{
    if (index.isEmpty())
        return SpanOfAll(index);
    const qint64 newest = index.msecs(index.size() - 1);
    const qint64 room = qint64(double(length) * Margin);
    // The span is exactly `length` long and is shifted later by the room, so the newest beacon
    // sits the room away from the end.
    return {newest - length + room, newest + room};
}

TimeSpan SpanOfLast(const TrendIndex &index, qint64 length)
{
    if (index.isEmpty())
        return SpanOfAll(index);
    const qint64 newest = index.msecs(index.size() - 1);
    // The span is `length` plus the room after the newest beacon.
    return {newest - length, newest + qint64(double(length) * Margin)};
}

TimeSpan SpanOfLastPass(const TrendIndex &index, qint64 passGap)
{
    if (index.isEmpty())
        return SpanOfAll(index);
    qsizetype first = index.size() - 1;
    // Walks back while each spacing is at most passGap, so a spacing of exactly passGap still
    // belongs to the pass.
    while (first > 0 && index.msecs(first) - index.msecs(first - 1) <= passGap)
        --first;
    return WithRoom(index.msecs(first), index.msecs(index.size() - 1));
}
