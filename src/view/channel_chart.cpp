#include "channel_chart.h"

#include "bar_columns.h"

#include <algorithm>

namespace {
// Fixed margins keep the plot area still when the channel changes, and give
// its pixel width before the first layout: room for value labels on the left
// and for the upright time labels below.
const QMargins PlotMargins(50, 8, 10, 58);
const QColor SeriesColour(0x1F, 0x4E, 0x9A);
const QColor BarFill(0x5B, 0x8B, 0xD0);
constexpr double TwipsPerPixel = 15;
constexpr double BarGap = 0.2;   // of a row, between two bars
}

ChannelChart::ChannelChart(QWidget *parent)
    : QCustomPlot(parent)
    , m_bars(new QCPBars(xAxis, yAxis))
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
    m_line->setLineStyle(QCPGraph::lsLine);
    m_line->setVisible(false);
    setRowCount(0);
}

void ChannelChart::setChartForm(ChartForm form)
{
    m_form = form;
    m_bars->setVisible(form == ChartForm::Bars);
    m_line->setVisible(form == ChartForm::Line);
}

void ChannelChart::setSeriesPenWidth(double width)
{
    m_penWidth = width;
    // Below one pixel the pen stays a hairline, which is what a width of 1 meant.
    QPen pen(SeriesColour, std::max(1.0, width / TwipsPerPixel));
    m_bars->setPen(pen);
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

void ChannelChart::setRowValues(const QVector<double> &values)
{
    // Value labels in the user's locale, as of this drawing.
    QLocale locale;
    locale.setNumberOptions(QLocale::OmitGroupSeparator);
    setLocale(locale);

    double low = 0;
    double high = 0;
    if (!values.isEmpty()) {
        const auto [least, most] = std::minmax_element(values.begin(), values.end());
        low = *least;
        high = *most;
    }
    QVector<double> keys;
    m_bars->data()->clear();
    m_line->data()->clear();
    if (m_form == ChartForm::Bars) {
        // Bars stand on 0, so the value axis takes it in.
        low = std::min(low, 0.0);
        high = std::max(high, 0.0);
        const int columns = pixelColumns();
        if (values.size() > columns) {
            const BarColumns gathered = AggregateBars(values, columns);
            m_bars->setWidth(gathered.width);
            m_bars->setData(gathered.keys, gathered.values, true);
        } else {
            keys.resize(values.size());
            for (qsizetype i = 0; i < keys.size(); ++i)
                keys[i] = double(i + 1);
            m_bars->setWidth(1 - BarGap);
            m_bars->setData(keys, values, true);
        }
    } else {
        keys.resize(values.size());
        for (qsizetype i = 0; i < keys.size(); ++i)
            keys[i] = double(i + 1);
        m_line->setData(keys, values, true);
    }
    const double margin = high > low ? (high - low) * 0.05 : 1;
    yAxis->setRange(low - margin, high + margin);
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
        for (const QCPBarsData &bar : *m_bars->data())
            reading.seriesValues.append(bar.value);
    } else {
        for (const QCPGraphData &point : *m_line->data())
            reading.seriesValues.append(point.value);
    }
    reading.seriesPoints = int(reading.seriesValues.size());
    return reading;
}
