#include "chart_frame.h"

#include "channel_chart.h"
#include "window_look.h"

#include <QCheckBox>
#include <QProxyStyle>

namespace {
// The toolkit's gap between a check box and its caption leaves no room for
// the "B" in 25 pixels.
class NarrowCheckStyle : public QProxyStyle
{
public:
    int pixelMetric(PixelMetric metric, const QStyleOption *option, const QWidget *widget) const override
    {
        return metric == PM_CheckBoxLabelSpacing ? 3 : QProxyStyle::pixelMetric(metric, option, widget);
    }
};
}

ChartFrame::ChartFrame(QWidget *parent) : FrameBox(parent)
{
    // Before the chart is made: it takes its axis faces from the frame's.
    setFont(SansFont(9.75, true));
    MSChart1 = Place(new ChannelChart(this), QStringLiteral("MSChart1"), TwipsRect(120, 240, 9855, 3735));
    MSChart1->setToolTip(QStringLiteral("graphical value"));
    MSChart1->setFont(SansFont(8.25));

    Check1 = Place(new QCheckBox(QStringLiteral("B"), this), QStringLiteral("Check1"), TwipsRect(9600, 3720, 375, 255));
    Check1->setFont(SansFont(8.25));
    Check1->setChecked(true);
    auto *narrow = new NarrowCheckStyle;
    narrow->setParent(Check1);
    Check1->setStyle(narrow);
    // It covers the chart's lower right corner and stays in front of it.
    Check1->setBackgroundRole(QPalette::Window);
    Check1->setAutoFillBackground(true);
    Check1->raise();
    connect(Check1, &QCheckBox::clicked, this, &ChartFrame::formChosen);
}

void ChartFrame::setFormBoxShown(bool shown)
{
    Check1->setVisible(shown);
}
