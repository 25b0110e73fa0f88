#pragma once

#include <QVector>

// Bars gathered into pixel columns, for more rows than the plot has columns.
struct BarColumns
{
    QVector<double> keys;     // the middle of the rows each bar stands for
    QVector<double> values;   // the value of largest magnitude among them
    double width = 1;         // in rows
};

// `values` holds row i at index i - 1; the rows are spread evenly over
// `columns` bars, so that drawing follows the plot's width, not the store's
// size. A spike of a single row survives.
BarColumns AggregateBars(const QVector<double> &values, int columns);
