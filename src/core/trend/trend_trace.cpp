/*
 * Turns a TrendIndex into what a plot band draws. SpreadOverColumns binary-searches the index for
 * the beacon where each pixel column of a time span begins. MakeTrendTrace walks those bounds and
 * feeds points to a TraceBuilder, which cuts the line with NaN wherever beacons lie too far apart.
 * ValueAxisFor ranges the same beacons for the axis. The columns handed to the last two hold
 * positions in an index, so they must come from the same index.
 */
#include "trend_trace.h"

#include "trend_index.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace {
constexpr double Nan = std::numeric_limits<double>::quiet_NaN();

// Dividing in double keeps the milliseconds as a fraction of the second.
double Seconds(qint64 msecs)
{
    return double(msecs) / 1000;
}

// Builds the line piece by piece; a piece of one point becomes a point.
class TraceBuilder
{
public:
    explicit TraceBuilder(TrendTrace &trace) : m_trace(trace) {}

    void add(double key, double value, qint64 firstMsecs, qint64 lastMsecs, qint64 gapThreshold)
    {
        // The gap is measured from the last beacon behind the previous point to the first beacon
        // behind this one, so a column's own span never breaks it.
        if (m_started && firstMsecs - m_lastMsecs > gapThreshold)
            breakLine();
        // Only a change of key or value counts as a new point, so a stroke of one value still
        // leaves the piece at one point.
        if (m_pieceKeys == 0 || value != m_pieceValue || key != m_pieceKey)
            ++m_pieceKeys;
        m_pieceKey = key;
        m_pieceValue = value;
        m_trace.keys << key;
        m_trace.values << value;
        m_started = true;
        m_lastMsecs = lastMsecs;
    }

    void finish()
    {
        if (m_started)
            breakLine();
    }

private:
    void breakLine()
    {
        // A piece of one distinct point would draw no line, so it also goes to the point markers.
        if (m_pieceKeys == 1) {
            m_trace.pointKeys << m_pieceKey;
            m_trace.pointValues << m_pieceValue;
        }
        // The NaN sits at the piece's last key, so the keys stay in order.
        m_trace.keys << m_pieceKey;
        m_trace.values << Nan;
        m_pieceKeys = 0;
    }

    TrendTrace &m_trace;
    bool m_started = false;
    qint64 m_lastMsecs = 0;
    int m_pieceKeys = 0;   // distinct points of the piece, counted up to 2
    double m_pieceKey = 0, m_pieceValue = 0;
};
}

TrendColumns SpreadOverColumns(const TrendIndex &index, const TimeSpan &span, int columns)
{
    TrendColumns spread;
    spread.span = span;
    spread.columns = std::max(columns, 1);
    spread.bounds.resize(size_t(spread.columns) + 1);
    const double width = double(span.length() + 1) / spread.columns;
    for (int c = 0; c <= spread.columns; ++c) {
        // The last bound is end + 1, so end belongs to the span. With length() + 1 = 1000 and 4
        // columns, width is 250 and the bounds are looked up at begin, begin + 250, begin + 500,
        // begin + 750 and end + 1.
        const qint64 start = c == spread.columns ? span.end + 1 : span.begin + qint64(std::ceil(c * width));
        spread.bounds[size_t(c)] = index.firstAtOrAfter(start);
    }
    // These neighbours lie outside the span, and only an index that has them sets them.
    if (spread.first() > 0)
        spread.before = spread.first() - 1;
    if (spread.last() < index.size())
        spread.after = spread.last();
    return spread;
}

TrendTrace MakeTrendTrace(const TrendIndex &index, int channel, const TrendColumns &columns, qint64 gapThreshold)
{
    TrendTrace trace;
    TraceBuilder line(trace);
    const auto addBeacon = [&](qsizetype i) {
        const qint64 msecs = index.msecs(i);
        line.add(Seconds(msecs), index.value(channel, i), msecs, msecs, gapThreshold);
    };
    if (columns.before >= 0)
        addBeacon(columns.before);
    // The trace is dense once the span shows more beacons than there are columns, for example 800
    // beacons over 600 columns.
    trace.perColumn = columns.shown() > columns.columns;
    if (!trace.perColumn) {
        for (qsizetype i = columns.first(); i < columns.last(); ++i) {
            addBeacon(i);
            trace.pointKeys << Seconds(index.msecs(i));
            trace.pointValues << index.value(channel, i);
        }
    } else {
        const double width = double(columns.span.length() + 1) / columns.columns;
        for (int c = 0; c < columns.columns; ++c) {
            const qsizetype first = columns.bounds[size_t(c)];
            const qsizetype last = columns.bounds[size_t(c) + 1];
            if (first == last)
                continue;
            // Each stroke sits at its column's centre: width is in milliseconds, and dividing by
            // 1000 gives seconds.
            const double key = Seconds(columns.span.begin) + (c + 0.5) * width / 1000;
            const ValueRange range = index.range(channel, first, last);
            const qint64 firstMsecs = index.msecs(first), lastMsecs = index.msecs(last - 1);
            // The stroke runs from whichever extreme came first, so the line follows the order the
            // beacons arrived in.
            const bool lowFirst = range.lowAt <= range.highAt;
            line.add(key, lowFirst ? range.low : range.high, firstMsecs, lastMsecs, gapThreshold);
            // This second point passes lastMsecs as its first time, so it never breaks from the
            // first point when gapThreshold is zero or more.
            if (range.low != range.high)
                line.add(key, lowFirst ? range.high : range.low, lastMsecs, lastMsecs, gapThreshold);
        }
    }
    if (columns.after >= 0)
        addBeacon(columns.after);
    line.finish();
    return trace;
}

ValueAxis ValueAxisFor(const TrendIndex &index, int channel, const TrendColumns &columns)
{
    const ValueRange range = index.range(channel, columns.first(), columns.last());
    // With no beacon shown, the axis keeps its default of 0 to 1.
    if (range.lowAt < 0)
        return {};
    const double spread = range.high - range.low;
    if (spread <= 0) {
        // A flat run of 20 gets 1 of room, giving 19 to 21; a flat run of 0 gets 0.5, giving -0.5
        // to 0.5.
        const double room = std::max(std::abs(range.low) * 0.05, 0.5);
        return {range.low - room, range.high + room};
    }
    // Values from 10 to 30 spread 20, so the axis runs from 9 to 31.
    return {range.low - spread * 0.05, range.high + spread * 0.05};
}
