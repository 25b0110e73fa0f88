#pragma once

#include "bar_columns.h"

#include <qcustomplot.h>

#include <QStringList>
#include <QVector>

#include <functional>

enum class ChartForm { Bars, Line };

// What the chart holds, read back from the chart itself.
struct ChartReading
{
    ChartForm form = ChartForm::Bars;
    double penWidth = 0;     // in the chart's own unit, as it was set
    int rowCount = 0;
    int labelStep = 0;       // rows from one shown label to the next; 0: automatic
    QStringList shownLabels;
    int seriesPoints = 0;    // bars or line points handed to the series
    QVector<double> seriesValues;   // the points, or where each bar ends
    QVector<double> seriesBases;    // where each bar starts: 0, or a gathered column's smallest value
};

// The chart control MSChart1: one data series over numbered rows, drawn as
// bars or as a line, with a label under some rows. Rows are numbered from 1.
class ChannelChart : public QCustomPlot
{
    Q_OBJECT

public:
    explicit ChannelChart(QWidget *parent = nullptr);

    void setChartForm(ChartForm form);
    // In twips: 1 gives a hairline bar outline, 30 a line two pixels wide.
    void setSeriesPenWidth(double width);
    void setRowCount(int rows);
    int rowCount() const { return m_rows; }
    // Automatic labelling labels every row.
    void setAutoLabels() { m_labelStep = 0; }
    void setLabelDivisions(int rowsPerLabel) { m_labelStep = rowsPerLabel; }
    // Hands the series the values of all rows in one call. Beyond the plot's
    // pixel columns the rows are gathered per column, each drawn from its
    // smallest to its largest value, so that neither memory nor drawing
    // grows with the store.
    void setRowValues(const RowValue &valueOf);
    // Asks `labelOf` only for the rows that show a label.
    void setRowLabels(const std::function<QString(int row)> &labelOf);

    ChartReading reading() const;
    // Pixel columns of the plot area: more bars than these are gathered.
    int pixelColumns() const;

private:
    void drawBars(const RowValue &valueOf);
    void drawLine(const RowValue &valueOf);

    QCPBars *m_bars;
    QCPFinancial *m_ranges;   // bars of gathered columns, each from its smallest to its largest value
    QCPGraph *m_line;
    QSharedPointer<QCPAxisTickerText> m_rowTicker;
    ChartForm m_form = ChartForm::Bars;
    double m_penWidth = 1;
    int m_rows = 0;
    int m_labelStep = 0;
};
