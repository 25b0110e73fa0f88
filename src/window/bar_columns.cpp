/*
 * GatherColumns cuts rows 1..rows into contiguous, non-overlapping ranges, one for each pixel
 * column that gets at least one row, and records each range's lowest and highest value and their
 * rows. AggregateBars turns the ranges into one bar per range. GatherLinePoints turns them into
 * one or two line points per range.
 */
#include "bar_columns.h"

#include <algorithm>

QVector<ColumnRange> GatherColumns(qsizetype rows, int columns, const RowValue &valueOf)
{
    QVector<ColumnRange> ranges;
    if (rows <= 0 || columns < 1)
        return ranges;
    ranges.reserve(std::min<qsizetype>(rows, columns));
    qsizetype first = 1;
    for (int c = 0; c < columns; ++c) {
        // The last row of column c.
        const qsizetype last = qsizetype((qint64(c) + 1) * rows / columns);
        // With fewer rows than columns, some columns get no row. For example, 3 rows in 5 columns
        // keep only columns 1, 3 and 4, one row each.
        if (last < first)
            continue;
        ColumnRange range{first, last, first, first, valueOf(first), 0};
        range.high = range.low;
        for (qsizetype r = first + 1; r <= last; ++r) {
            const double value = valueOf(r);
            // The comparisons are strict, so a tie keeps the earlier row.
            if (value < range.low) {
                range.low = value;
                range.lowRow = r;
            } else if (value > range.high) {
                range.high = value;
                range.highRow = r;
            }
        }
        ranges.append(range);
        first = last + 1;
    }
    return ranges;
}

BarColumns AggregateBars(qsizetype rows, int columns, const RowValue &valueOf)
{
    BarColumns bars;
    const QVector<ColumnRange> ranges = GatherColumns(rows, columns, valueOf);
    if (ranges.isEmpty())
        return bars;
    // Rows per column, for example 10 / 4 = 2.5. The key of range 3–5 is then 4.
    bars.width = double(rows) / columns;
    bars.keys.reserve(ranges.size());
    bars.lows.reserve(ranges.size());
    bars.highs.reserve(ranges.size());
    for (const ColumnRange &range : ranges) {
        bars.keys.append(double(range.first + range.last) / 2);
        bars.lows.append(range.low);
        bars.highs.append(range.high);
    }
    return bars;
}

LinePoints GatherLinePoints(qsizetype rows, int columns, const RowValue &valueOf)
{
    LinePoints line;
    const QVector<ColumnRange> ranges = GatherColumns(rows, columns, valueOf);
    line.keys.reserve(2 * ranges.size());
    line.values.reserve(2 * ranges.size());
    for (const ColumnRange &range : ranges) {
        // The two points go in row order so that the line runs through them as the rows do. They
        // collapse to one point when the same row holds both, as with a single row or equal
        // values.
        const bool lowFirst = range.lowRow <= range.highRow;
        line.keys << double(lowFirst ? range.lowRow : range.highRow);
        line.values << (lowFirst ? range.low : range.high);
        if (range.lowRow != range.highRow) {
            line.keys << double(lowFirst ? range.highRow : range.lowRow);
            line.values << (lowFirst ? range.high : range.low);
        }
    }
    return line;
}
