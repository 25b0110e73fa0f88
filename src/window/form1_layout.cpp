// The controls of the main window, where they stand and how they look.
#include "form1.h"

#include "channel_chart.h"
#include "fitting_line_edit.h"
#include "frame_box.h"
#include "view_colours.h"
#include "window_look.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QProxyStyle>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>

#include <array>

namespace {
template <typename Control>
Control *place(Control *control, const char *name, const QRect &geometry)
{
    control->setObjectName(QLatin1String(name));
    control->setGeometry(geometry);
    return control;
}

QString arrayName(const char *name, int index)
{
    return QStringLiteral("%1_%2").arg(QLatin1String(name)).arg(index);
}

QLineEdit *readOnlyBox(QLineEdit *box, bool frame)
{
    box->setReadOnly(true);
    box->setFrame(frame);
    SetColour(box, QPalette::Base, FormBackground);
    return box;
}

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

// Columns of the channel rows: where option, value and unit begin.
struct RowColumn
{
    int option, value, unit;
};
constexpr RowColumn Columns[] = {{120, 2040, 2880}, {3480, 5400, 6240}, {6840, 8760, 9600}};
// Column and top of each channel row.
struct RowPlace
{
    int column, top;
};
constexpr std::array<RowPlace, 8> RowPlaces = {{
    {0, 240}, {1, 240}, {2, 240}, {0, 480}, {1, 480}, {2, 720}, {0, 720}, {1, 720}}};
static_assert(RowPlaces.size() == Channels.size(), "each channel has its place in the Beacon frame");
}

QWidget *Form1::buildClientArea()
{
    auto *client = new QWidget;
    client->setObjectName(QStringLiteral("clientArea"));
    client->setFixedSize(TwipsRect(0, 0, 10305, 6225).size());

    auto *frame2 = place(new FrameBox(QStringLiteral("Beacon"), client), "Frame2", TwipsRect(120, 120, 10095, 1095));
    // The caption alone is grey and bold: the rows inside set their own look.
    frame2->setFont(SansFont(8.25, true));
    SetColour(frame2, QPalette::WindowText, CaptionGrey);
    buildBeaconRows(frame2);

    m_view.Label1 = place(new QLabel(client), "Label1", TwipsRect(240, 1320, 1815, 255));
    place(new QLabel(QStringLiteral("OBC Time:"), client), "Label6", TwipsRect(3840, 1320, 975, 255));
    m_view.Label4 = place(new QLabel(client), "Label4", TwipsRect(4920, 1320, 1935, 255));
    m_view.Label4->setFont(SansFont(8.25, true));
    place(new QLabel(QStringLiteral("RX Time:"), client), "Label5", TwipsRect(7200, 1320, 735, 255));
    m_view.Label3 = place(new QLabel(client), "Label3", TwipsRect(8160, 1320, 2055, 255));
    m_view.Label3->setFont(SansFont(8.25, true));
    m_view.Label3->setAlignment(Qt::AlignRight | Qt::AlignVCenter);

    auto *frame1 = place(new FrameBox(client), "Frame1", TwipsRect(120, 1560, 10095, 4095));
    frame1->setFont(SansFont(9.75, true));
    m_view.Frame1 = frame1;
    buildChartArea(frame1);

    auto *command1 = place(new QPushButton(QStringLiteral("S"), client), "Command1", TwipsRect(120, 5760, 495, 315));
    connect(command1, &QPushButton::clicked, this, &Form1::Command1_Click);
    Command1 = command1;

    QLineEdit *text4 = place(readOnlyBox(new QLineEdit(client), false), "Text4", TwipsRect(720, 5760, 6855, 285));
    SetColour(text4, QPalette::Text, CaptionGrey);
    Text4 = text4;

    // Five- and six-digit positions ("#36036 / 368036") are wider than the box.
    m_view.Text2 = place(readOnlyBox(new FittingLineEdit(client), false), "Text2", TwipsRect(7800, 5760, 975, 285));
    m_view.Text2->setAlignment(Qt::AlignRight);

    auto *scroll = place(new QScrollBar(Qt::Horizontal, client), "HScroll1", TwipsRect(8880, 5760, 1335, 375));
    scroll->setMinimum(1);
    scroll->setValue(1);
    scroll->setSingleStep(1);
    scroll->setPageStep(1);
    // Change is reported when a drag ends, not while the thumb moves.
    scroll->setTracking(false);
    m_view.HScroll1 = scroll;
    connect(scroll, &QScrollBar::valueChanged, this, [this](int position) { m_view.navigatorMoved(position); });
    return client;
}

void Form1::buildBeaconRows(QGroupBox *frame2)
{
    const QFont regular = SansFont(8.25);
    const QPalette plain = palette();
    for (int n = 0; n < ChannelCount; ++n) {
        const RowColumn &column = Columns[RowPlaces[size_t(n)].column];
        const int top = RowPlaces[size_t(n)].top;

        auto *option = new QRadioButton(frame2);
        option->setObjectName(arrayName("Option1", n));
        option->setGeometry(TwipsRect(column.option, top, 1815, 255));
        connect(option, &QRadioButton::clicked, this,
                [this, n] { m_view.Option1_Click(n); });

        // "EOP MODE" is wider than its box in the layout's face.
        QLineEdit *value = readOnlyBox(new FittingLineEdit(frame2), true);
        value->setObjectName(arrayName("Text1", n));
        value->setGeometry(TwipsRect(column.value, top, 735, 285));
        SetColour(value, QPalette::Base, ValueBoxInitial);

        auto *unit = new QLabel(frame2);
        unit->setObjectName(arrayName("Label2", n));
        unit->setGeometry(TwipsRect(column.unit, top, 375, 255));

        for (QWidget *control : {static_cast<QWidget *>(option), static_cast<QWidget *>(value),
                                 static_cast<QWidget *>(unit)}) {
            control->setFont(regular);
            QPalette own = control->palette();
            own.setColor(QPalette::WindowText, plain.color(QPalette::WindowText));
            control->setPalette(own);
        }
        m_view.Option1[n] = option;
        m_view.Text1[n] = value;
        m_view.Label2[n] = unit;
    }
}

void Form1::buildChartArea(QGroupBox *frame1)
{
    auto *chart = place(new ChannelChart(frame1), "MSChart1", TwipsRect(120, 240, 9855, 3735));
    chart->setToolTip(QStringLiteral("graphical value"));
    chart->setFont(SansFont(8.25));
    m_view.MSChart1 = chart;

    auto *check = place(new QCheckBox(QStringLiteral("B"), frame1), "Check1", TwipsRect(9600, 3720, 375, 255));
    check->setFont(SansFont(8.25));
    check->setChecked(true);
    auto *narrow = new NarrowCheckStyle;
    narrow->setParent(check);
    check->setStyle(narrow);
    // It covers the chart's lower right corner and stays in front of it.
    check->setBackgroundRole(QPalette::Window);
    check->setAutoFillBackground(true);
    check->raise();
    connect(check, &QCheckBox::clicked, this, [this](bool ticked) { m_view.Check1_Click(ticked); });
    m_view.Check1 = check;
}
