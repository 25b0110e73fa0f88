#pragma once

#include "limits/channel_limits.h"

class QCPAxisRect;
class QCustomPlot;

// Draws a channel's limits behind the plots of `axisRect` (its bottom and
// left axes) as bands across its whole width: red beyond a red limit, yellow
// between a red and a yellow one or beyond a yellow limit alone. The bands
// drawn there before are taken away first, so a chart calls this whenever it
// shows another channel; limits that set nothing leave the plot as it was.
void SetLimitBands(QCustomPlot &plot, QCPAxisRect *axisRect, const ChannelLimits &limits);

// Shows those bands of `axisRect` that reach into the range its value axis
// now spans, and none without values to show: a band beyond the range would
// be a line along the plot's edge, and colour over nothing reads as an alarm.
// Call after the value axis took its range.
void ShowLimitBandsWithin(QCustomPlot &plot, QCPAxisRect *axisRect, bool valuesShown);

// The bands' colours, seen through: the series stays readable over them.
QColor LimitBandColour(LimitLevel level);
