#pragma once

#include "time_span.h"

#include <QVector>

#include <vector>

class TrendIndex;

// The beacons of a span spread over the plot's pixel columns: column c
// holds beacons [bounds[c], bounds[c + 1]) in time order. The beacon just
// before and just after the span come with it, so that lines leave the frame
// towards them.
struct TrendColumns
{
    TimeSpan span;
    int columns = 0;
    std::vector<qsizetype> bounds;   // columns + 1 entries
    qsizetype before = -1;           // the beacon just before the span; -1: none
    qsizetype after = -1;            // the beacon just after it; -1: none
    qsizetype first() const { return bounds.front(); }
    qsizetype last() const { return bounds.back(); }   // one past
    qsizetype shown() const { return last() - first(); }
};

TrendColumns SpreadOverColumns(const TrendIndex &index, const TimeSpan &span, int columns);

// What a band draws for one channel: a line broken (NaN) at every gap, and
// the beacons drawn as points. Keys are seconds since 1970 UTC.
struct TrendTrace
{
    QVector<double> keys, values;
    QVector<double> pointKeys, pointValues;
    bool perColumn = false;   // dense: each column drawn from its smallest to its largest value
};

// Up to one beacon a column, every beacon is a point of the line. Denser,
// each column that holds beacons is a stroke from its smallest to its
// largest value, in the order they came, so no spike is lost; strokes join
// only where no gap lies between them. A piece of a single point or stroke
// of one value is drawn as a point, as no line would show it.
TrendTrace MakeTrendTrace(const TrendIndex &index, int channel, const TrendColumns &columns, qint64 gapThreshold);

// The values a band's axis spans for the beacons shown, with a little room,
// and a range around a single value.
struct ValueAxis
{
    double low = 0, high = 1;
};
ValueAxis ValueAxisFor(const TrendIndex &index, int channel, const TrendColumns &columns);
