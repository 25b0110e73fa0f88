#pragma once

#include <QtGlobal>

class TrendIndex;

// A span of reception time, ms since 1970 UTC, both ends included.
struct TimeSpan
{
    qint64 begin = 0;
    qint64 end = 0;

    qint64 length() const { return end - begin; }
    bool contains(qint64 msecs) const { return msecs >= begin && msecs <= end; }
    bool operator==(const TimeSpan &other) const = default;
};

// The narrowest span shown: below it the seconds of the labels repeat.
inline constexpr qint64 MinimumSpanMsecs = 10'000;
// Beacons further apart than this are not one pass, whatever their usual
// spacing: a pass of a low orbit lasts minutes, the next comes over an hour later.
inline constexpr qint64 PassGapMsecs = 20 * 60'000;

// `span` scaled by `factor` (below 1 zooms in) about the instant `anchor`,
// which stays where it is on the axis.
TimeSpan Zoomed(const TimeSpan &span, double factor, qint64 anchor);
// Moved by `fraction` of its length, later for a positive one.
TimeSpan Panned(const TimeSpan &span, double fraction);
// Kept showing the beacons: its middle within the times of `index`, its
// length between MinimumSpanMsecs and the trusted time range. An empty
// index keeps the span's middle.
TimeSpan Clamped(const TimeSpan &span, const TrendIndex &index);

// Every beacon with a little room at both ends; a minute around now when
// there is none.
TimeSpan SpanOfAll(const TrendIndex &index);
// `length` up to the newest beacon, a little room after it.
TimeSpan SpanUpToNewest(const TrendIndex &index, qint64 length);
// The whole of `length` before the newest beacon, and the room after it
// besides: "30 days" shows thirty days of beacons.
TimeSpan SpanOfLast(const TrendIndex &index, qint64 length);
// The newest run of beacons none of which is more than `passGap` after the one before.
TimeSpan SpanOfLastPass(const TrendIndex &index, qint64 passGap);
