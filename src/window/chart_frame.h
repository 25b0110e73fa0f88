#pragma once

#include "frame_box.h"

class ChannelChart;
class QCheckBox;

// The group box of the chart: the chart MSChart1 and, over its lower right
// corner, the box Check1 "B" that chooses bars or a line. Its caption names
// the channel drawn.
class ChartFrame : public FrameBox
{
    Q_OBJECT

public:
    explicit ChartFrame(QWidget *parent);

    ChannelChart &chart() { return *MSChart1; }
    // The window's picture leaves the box out.
    void setFormBoxShown(bool shown);

signals:
    // The user ticked "B" (bars) or cleared it (a line).
    void formChosen(bool bars);

private:
    ChannelChart *MSChart1 = nullptr;
    QCheckBox *Check1 = nullptr;
};
