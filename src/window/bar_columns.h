#pragma once

#include <QVector>

#include <functional>

// The value of row `row`, rows numbered from 1.
using RowValue = std::function<double(qsizetype row)>;

// The rows that one pixel column stands for, with their smallest and their
// largest value and the rows that hold them (numbered from 1; the first of
// equal values).
struct ColumnRange
{
    qsizetype first, last;
    qsizetype lowRow, highRow;
    double low, high;
};

// The rows 1 to `rows` spread evenly over `columns` pixel columns, so that
// drawing follows the plot's width, not the store's size.
QVector<ColumnRange> GatherColumns(qsizetype rows, int columns, const RowValue &valueOf);

// Bars for more rows than the plot has pixel columns: one a column, from its
// smallest to its largest value, so that a spike of a single row and the
// values of either sign all show.
struct BarColumns
{
    QVector<double> keys;     // the middle of the rows each bar stands for
    QVector<double> lows;     // where each bar starts
    QVector<double> highs;    // where it ends
    double width = 1;         // in rows
};

BarColumns AggregateBars(qsizetype rows, int columns, const RowValue &valueOf);

// A line over more rows than pixel columns: in each column the lowest and the
// highest point, in row order, which draws the same as every point would.
struct LinePoints
{
    QVector<double> keys;     // row numbers
    QVector<double> values;
};

LinePoints GatherLinePoints(qsizetype rows, int columns, const RowValue &valueOf);
