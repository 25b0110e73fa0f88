#pragma once

#include <QVector>

#include <functional>

// The value of row `row`, rows numbered from 1.
using RowValue = std::function<double(qsizetype row)>;

// Bars gathered into pixel columns, for more rows than the plot has columns.
struct BarColumns
{
    QVector<double> keys;     // the middle of the rows each bar stands for
    QVector<double> values;   // the value of largest magnitude among them
    double width = 1;         // in rows
};

// The rows 1 to `rows` spread evenly over `columns` bars, so that drawing
// follows the plot's width, not the store's size. A spike of a single row
// survives.
BarColumns AggregateBars(qsizetype rows, int columns, const RowValue &valueOf);

// A line over more rows than pixel columns: in each column the lowest and the
// highest point, in row order, which draws the same as every point would.
struct LinePoints
{
    QVector<double> keys;     // row numbers
    QVector<double> values;
};

LinePoints GatherLinePoints(qsizetype rows, int columns, const RowValue &valueOf);
