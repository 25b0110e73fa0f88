#include "channel_chart.h"

#include "bar_columns.h"
#include "window_look.h"

#include <algorithm>

namespace {
// Fixed margins keep the plot area still when the channel changes, and give
// its pixel width before the first layout: room for value labels on the left
// and for the upright time labels below.
const QMargins PlotMargins(50, 8, 10, 58);
const QColor SeriesColour(0x1F, 0x4E, 0x9A);
const QColor BarFill(0x5B, 0x8B, 0xD0);
constexpr double BarGap = 0.2;   // of a row, between two bars
}

ChannelChart::ChannelChart(QWidget *parent)
    : QCustomPlot(parent)
    , m_bars(new QCPBars(xAxis, yAxis))
    , m_ranges(new QCPFinancial(xAxis, yAxis))
    , m_line(addGraph())
    , m_rowTicker(new QCPAxisTickerText)
{
    // A wide pen drawn as one polyline costs its joins: hundreds of
    // milliseconds for a thousand jagged points. Segment by segment it is fast.
    setPlottingHint(QCP::phFastPolylines, true);
    axisRect()->setAutoMargins(QCP::msNone);
    axisRect()->setMargins(PlotMargins);
    m_rowTicker->setSubTickCount(0);
    xAxis->setTicker(m_rowTicker);
    xAxis->setTickLabelRotation(-90);
    xAxis->grid()->setVisible(false);
    yAxis->grid()->setPen(QPen(QColor(0xD8, 0xD8, 0xD8), 0));
    QFont labelFont = font();
    labelFont.setBold(false);
    labelFont.setPixelSize(10);
    xAxis->setTickLabelFont(labelFont);
    yAxis->setTickLabelFont(labelFont);
    m_bars->setBrush(BarFill);
    m_ranges->setChartStyle(QCPFinancial::csCandlestick);
    m_ranges->setWidthType(QCPFinancial::wtPlotCoords);
    m_ranges->setTwoColored(false);
    m_ranges->setBrush(BarFill);
    m_ranges->setVisible(false);
    m_line->setLineStyle(QCPGraph::lsLine);
    m_line->setVisible(false);
    setRowCount(0);
}

void ChannelChart::setChartForm(ChartForm form)
{
    m_form = form;
    m_bars->setVisible(form == ChartForm::Bars);
    m_ranges->setVisible(false);
    m_line->setVisible(form == ChartForm::Line);
}

void ChannelChart::setSeriesPenWidth(double width)
{
    m_penWidth = width;
    // Below one pixel the pen stays a hairline, which is what a width of 1 meant.
    QPen pen(SeriesColour, std::max(1.0, width / TwipsPerPixel));
    m_bars->setPen(pen);
    m_ranges->setPen(pen);
    m_line->setPen(pen);
}

void ChannelChart::setRowCount(int rows)
{
    m_rows = std::max(rows, 0);
    xAxis->setRange(0.5, std::max(m_rows, 1) + 0.5);
}

int ChannelChart::pixelColumns() const
{
    return std::max(1, width() - PlotMargins.left() - PlotMargins.right());
}

namespace {
// Rows keyed 1 to n, when every row gets its own bar or point.
QVector<double> rowKeys(qsizetype rows)
{
    QVector<double> keys(rows);
    for (qsizetype i = 0; i < rows; ++i)
        keys[i] = double(i + 1);
    return keys;
}

QVector<double> rowValues(qsizetype rows, const RowValue &valueOf)
{
    QVector<double> values(rows);
    for (qsizetype i = 0; i < rows; ++i)
        values[i] = valueOf(i + 1);
    return values;
}

// The value axis spans what is drawn; bars stand on 0, so it takes 0 in too.
QCPRange valueRange(const QVector<double> &values, bool withZero)
{
    double low = withZero || values.isEmpty() ? 0 : values.first();
    double high = low;
    for (const double value : values) {
        low = std::min(low, value);
        high = std::max(high, value);
    }
    const double margin = high > low ? (high - low) * 0.05 : 1;
    return QCPRange(low - margin, high + margin);
}
}

void ChannelChart::setRowValues(const RowValue &valueOf)
{
    // Value labels in the user's locale, as of this drawing.
    QLocale locale;
    locale.setNumberOptions(QLocale::OmitGroupSeparator);
    setLocale(locale);

    m_bars->data()->clear();
    m_ranges->data()->clear();
    m_line->data()->clear();
    if (m_form == ChartForm::Bars)
        drawBars(valueOf);
    else
        drawLine(valueOf);
}

void ChannelChart::drawBars(const RowValue &valueOf)
{
    const int columns = pixelColumns();
    const bool gathered = m_rows > columns;
    m_bars->setVisible(!gathered);
    m_ranges->setVisible(gathered);
    if (gathered) {
        BarColumns bars = AggregateBars(m_rows, columns, valueOf);
        // Each stands on 0, as a bar of one row does: a column of a single
        // row would otherwise be a bar of no height, a dot.
        for (qsizetype i = 0; i < bars.keys.size(); ++i) {
            bars.lows[i] = std::min(bars.lows[i], 0.0);
            bars.highs[i] = std::max(bars.highs[i], 0.0);
        }
        m_ranges->setWidth(bars.width);
        m_ranges->setData(bars.keys, bars.lows, bars.highs, bars.lows, bars.highs, true);
        yAxis->setRange(valueRange(bars.lows + bars.highs, true));
        return;
    }
    const QVector<double> values = rowValues(m_rows, valueOf);
    m_bars->setWidth(1 - BarGap);
    m_bars->setData(rowKeys(m_rows), values, true);
    yAxis->setRange(valueRange(values, true));
}

void ChannelChart::drawLine(const RowValue &valueOf)
{
    if (m_rows > 2 * pixelColumns()) {
        const LinePoints gathered = GatherLinePoints(m_rows, pixelColumns(), valueOf);
        m_line->setData(gathered.keys, gathered.values, true);
        yAxis->setRange(valueRange(gathered.values, false));
        return;
    }
    const QVector<double> values = rowValues(m_rows, valueOf);
    m_line->setData(rowKeys(m_rows), values, true);
    yAxis->setRange(valueRange(values, false));
}

void ChannelChart::setRowLabels(const std::function<QString(int row)> &labelOf)
{
    const int step = m_labelStep > 0 ? m_labelStep : 1;
    QVector<double> rows;
    QVector<QString> labels;
    rows.reserve(m_rows / step + 1);
    labels.reserve(m_rows / step + 1);
    for (int row = 1; row <= m_rows; row += step) {
        rows.append(row);
        labels.append(labelOf(row));
    }
    m_rowTicker->setTicks(rows, labels);
}

ChartReading ChannelChart::reading() const
{
    ChartReading reading;
    reading.form = m_form;
    reading.penWidth = m_penWidth;
    reading.rowCount = m_rows;
    reading.labelStep = m_labelStep;
    reading.shownLabels = QStringList(m_rowTicker->ticks().cbegin(), m_rowTicker->ticks().cend());
    if (m_form == ChartForm::Bars) {
        for (const QCPBarsData &bar : *m_bars->data()) {
            reading.seriesBases.append(m_bars->baseValue());
            reading.seriesValues.append(bar.value);
        }
        for (const QCPFinancialData &range : *m_ranges->data()) {
            reading.seriesBases.append(range.low);
            reading.seriesValues.append(range.high);
        }
    } else {
        for (const QCPGraphData &point : *m_line->data())
            reading.seriesValues.append(point.value);
    }
    reading.seriesPoints = int(reading.seriesValues.size());
    return reading;
}
