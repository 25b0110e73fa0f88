/*
 * Supplies QCustomPlot with time ticks. The range in seconds is rounded to milliseconds for
 * MakeTimeTicks, and the ticks return as seconds. Subticks stay empty.
 */
#include "time_axis_ticker.h"

#include "trend/time_ticks.h"

#include <cmath>

void TimeAxisTicker::generate(const QCPRange &range, const QLocale &, QChar, int, QVector<double> &ticks,
                              QVector<double> *subTicks, QVector<QString> *tickLabels)
{
    // The digits and month names are the window's locale, not the plot's.
    const QLocale locale;
    const TimeTicks made = MakeTimeTicks(std::llround(range.lower * 1000), std::llround(range.upper * 1000), m_maxTicks);
    ticks.clear();
    if (subTicks)
        subTicks->clear();
    if (tickLabels)
        tickLabels->clear();
    for (const qint64 tick : made.ticks)
        ticks << double(tick) / 1000;
    if (tickLabels)
        *tickLabels = TimeTickLabels(made, locale);
}
