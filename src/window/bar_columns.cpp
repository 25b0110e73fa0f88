#include "bar_columns.h"

#include <cmath>

namespace {
// Last row (exclusive, from 0) of pixel column c.
qsizetype columnEnd(int c, qsizetype rows, int columns)
{
    return qsizetype((qint64(c) + 1) * rows / columns);
}
}

BarColumns AggregateBars(qsizetype rows, int columns, const RowValue &valueOf)
{
    BarColumns bars;
    if (rows == 0 || columns < 1)
        return bars;
    bars.width = double(rows) / columns;
    bars.keys.reserve(columns);
    bars.values.reserve(columns);
    qsizetype first = 0;
    for (int c = 0; c < columns; ++c) {
        const qsizetype end = columnEnd(c, rows, columns);
        if (end == first)
            continue;
        double largest = valueOf(first + 1);
        for (qsizetype r = first + 1; r < end; ++r) {
            const double value = valueOf(r + 1);
            if (std::fabs(value) > std::fabs(largest))
                largest = value;
        }
        // Rows first + 1 to end; the bar stands in their middle.
        bars.keys.append((double(first) + 1 + double(end)) / 2);
        bars.values.append(largest);
        first = end;
    }
    return bars;
}

LinePoints GatherLinePoints(qsizetype rows, int columns, const RowValue &valueOf)
{
    LinePoints line;
    if (rows == 0 || columns < 1)
        return line;
    line.keys.reserve(2 * columns);
    line.values.reserve(2 * columns);
    qsizetype first = 0;
    for (int c = 0; c < columns; ++c) {
        const qsizetype end = columnEnd(c, rows, columns);
        if (end == first)
            continue;
        qsizetype lowRow = first;
        qsizetype highRow = first;
        double low = valueOf(first + 1);
        double high = low;
        for (qsizetype r = first + 1; r < end; ++r) {
            const double value = valueOf(r + 1);
            if (value < low) {
                low = value;
                lowRow = r;
            } else if (value > high) {
                high = value;
                highRow = r;
            }
        }
        const bool lowFirst = lowRow <= highRow;
        line.keys << double((lowFirst ? lowRow : highRow) + 1);
        line.values << (lowFirst ? low : high);
        if (lowRow != highRow) {
            line.keys << double((lowFirst ? highRow : lowRow) + 1);
            line.values << (lowFirst ? high : low);
        }
        first = end;
    }
    return line;
}
