/*
 * Draws a channel's limits as translucent rectangles behind a QCustomPlot axis rect and later
 * shows or hides them against the value axis's range. Each band is tagged with a shared object
 * name and clipped to its axis rect; both functions use that pair to find only their own items.
 * The band's value span is kept as the dynamic properties "low" and "high", which
 * ShowLimitBandsWithin reads back, so it must run after SetLimitBands has placed the bands.
 */
#include "limit_bands.h"

#include <qcustomplot.h>

namespace {
// This name is the only mark by which the bands are told apart from other plot items; items with
// another name are never removed or hidden here.
const QString BandName = QStringLiteral("limitBand");

// A band from `low` to `high` in plot coordinates; a missing side reaches
// the edge of the axis rect.
void addBand(QCustomPlot &plot, QCPAxisRect *axisRect, std::optional<double> low, std::optional<double> high,
             LimitLevel level)
{
    auto *band = new QCPItemRect(&plot);
    band->setObjectName(BandName);
    band->setClipAxisRect(axisRect);
    band->setClipToAxisRect(true);
    band->setLayer(QStringLiteral("grid"));   // under the series, over the background
    band->setPen(Qt::NoPen);
    band->setBrush(LimitBandColour(level));
    // Where it lies in values, for ShowLimitBandsWithin; an open side reaches infinity.
    band->setProperty("low", low.value_or(-qInf()));
    band->setProperty("high", high.value_or(qInf()));
    // x always runs from ratio 0 to 1, the whole width of the axis rect. y is a plot coordinate
    // when the limit is set, otherwise a ratio: 0 for the top edge, 1 for the bottom. For example,
    // redLow = 5 gives a top-left y of 5 in values and a bottom-right y of 1, the bottom edge.
    const auto place = [axisRect](QCPItemPosition *corner, double xRatio, std::optional<double> y, double yRatio) {
        corner->setAxes(axisRect->axis(QCPAxis::atBottom), axisRect->axis(QCPAxis::atLeft));
        corner->setAxisRect(axisRect);
        corner->setTypeX(QCPItemPosition::ptAxisRectRatio);
        corner->setTypeY(y ? QCPItemPosition::ptPlotCoords : QCPItemPosition::ptAxisRectRatio);
        corner->setCoords(xRatio, y.value_or(yRatio));
    };
    place(band->topLeft, 0, high, 0);
    place(band->bottomRight, 1, low, 1);
}
}

QColor LimitBandColour(LimitLevel level)
{
    return IsRed(level) ? QColor(0xFF, 0x40, 0x40, 0x50) : QColor(0xFF, 0xD0, 0x00, 0x50);
}

void SetLimitBands(QCustomPlot &plot, QCPAxisRect *axisRect, const ChannelLimits &limits)
{
    // Walks backwards because removeItem shifts the items after the removed one down by one index;
    // going forwards would skip the next item.
    for (int i = plot.itemCount() - 1; i >= 0; --i) {
        QCPAbstractItem *item = plot.item(i);
        if (item->objectName() == BandName && item->clipAxisRect() == axisRect)
            plot.removeItem(item);
    }
    if (limits.redLow)
        addBand(plot, axisRect, std::nullopt, limits.redLow, LimitLevel::RedLow);
    // The yellow low band starts at redLow when it is set, or at the bottom edge when it is not.
    // For example, redLow 2 and yellowLow 4 give red below 2 and yellow from 2 to 4.
    if (limits.yellowLow)
        addBand(plot, axisRect, limits.redLow, limits.yellowLow, LimitLevel::YellowLow);
    if (limits.yellowHigh)
        addBand(plot, axisRect, limits.yellowHigh, limits.redHigh, LimitLevel::YellowHigh);
    if (limits.redHigh)
        addBand(plot, axisRect, limits.redHigh, std::nullopt, LimitLevel::RedHigh);
}

void ShowLimitBandsWithin(QCustomPlot &plot, QCPAxisRect *axisRect, bool valuesShown)
{
    const QCPRange range = axisRect->axis(QCPAxis::atLeft)->range();
    for (int i = 0; i < plot.itemCount(); ++i) {
        QCPAbstractItem *item = plot.item(i);
        if (item->objectName() != BandName || item->clipAxisRect() != axisRect)
            continue;
        const double low = item->property("low").toDouble();
        const double high = item->property("high").toDouble();
        // A band is visible when it overlaps the open range. With the axis at 0..10, a band from
        // 12 to infinity is hidden, while a band from minus infinity to 2 is shown.
        item->setVisible(valuesShown && high > range.lower && low < range.upper);
    }
}
