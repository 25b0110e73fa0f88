/*
 * Spreads rows evenly over columns, each column keyed at the middle of its rows and valued at
 * their largest magnitude, sign kept.
 */
#include "bar_columns.h"

#include <cmath>

BarColumns AggregateBars(const QVector<double> &values, int columns)
{
    BarColumns bars;
    const qsizetype rows = values.size();
    if (rows == 0 || columns < 1)
        return bars;
    bars.width = double(rows) / columns;
    bars.keys.reserve(columns);
    bars.values.reserve(columns);
    qsizetype first = 0;
    for (int c = 0; c < columns; ++c) {
        // Column c ends at row (c+1)*rows/columns, rounded down: 10 rows in 4 columns end at 2, 5,
        // 7, 10, keyed 1.5, 4, 6.5, 9.
        const qsizetype end = qsizetype((qint64(c) + 1) * rows / columns);
        if (end == first)
            continue;
        double largest = values[first];
        for (qsizetype r = first + 1; r < end; ++r) {
            if (std::fabs(values[r]) > std::fabs(largest))
                largest = values[r];
        }
        // Rows are keyed from 1: rows first + 1 to end, middle between them.
        bars.keys.append((double(first) + 1 + double(end)) / 2);
        bars.values.append(largest);
        first = end;
    }
    return bars;
}
