/*
 * Draws one channel of every stored beacon into the view's chart, as bars when Check1 is ticked
 * and as a line otherwise. Row values and time-of-day labels are fetched from the store through
 * callbacks. Past 40 rows, LabelDivisions thins the labels.
 */
#include "draw_channel_chart.h"

#include "beacon_view.h"
#include "channel_chart.h"
#include "decode/beacon_store.h"

#include <QCheckBox>

namespace {
constexpr int AutoLabelRows = 40;
// The chart's own pen widths: a thin bar outline, a clearly visible line.
constexpr double BarPenWidth = 1;
constexpr double LinePenWidth = 30;
}

// Rounds rowCount / 40 to the nearest whole, ties to even. For example, 130 gives 3 (rest 10), 140
// gives 4 (3.5, odd whole) and 100 gives 2 (2.5, even whole).
int LabelDivisions(int rowCount)
{
    const int whole = rowCount / AutoLabelRows;
    const int twiceRest = 2 * (rowCount % AutoLabelRows);
    if (twiceRest > AutoLabelRows || (twiceRest == AutoLabelRows && whole % 2 == 1))
        return whole + 1;
    return whole;
}

void DrawChannelChart(BeaconView &view, const BeaconStore &store, int channel)
{
    ChannelChart &chart = *view.MSChart1;
    if (view.Check1->checkState() == Qt::Checked) {
        chart.setChartForm(ChartForm::Bars);
        chart.setSeriesPenWidth(BarPenWidth);
    } else {
        chart.setChartForm(ChartForm::Line);
        chart.setSeriesPenWidth(LinePenWidth);
    }
    chart.setRowCount(store.BeaconCount());
    // The count is read back from the chart, so the label choice follows the rows the chart
    // actually holds.
    const int rows = chart.rowCount();
    if (rows > AutoLabelRows)
        chart.setLabelDivisions(LabelDivisions(rows));
    else
        chart.setAutoLabels();

    // Both callbacks keep a reference to the store, so the store must outlive the chart's use of
    // them.
    chart.setRowValues([&store, channel](qsizetype row) { return store.value(int(row), channel); });
    // Characters 12 to 19 of the reception time: the time of day.
    chart.setRowLabels([&store](int row) { return store.rxTime(row).mid(11, 8); });
    // A queued replot is drawn later by the event loop, so several requests in one pass draw once.
    chart.replot(QCustomPlot::rpQueuedReplot);
}
