#include "beacon_view.h"

#include "channel_chart.h"
#include "channel_rows.h"
#include "chart_frame.h"
#include "limit_bands.h"
#include "fitting_line_edit.h"
#include "navigator_text.h"
#include "window_look.h"

#include "beacon/beacon_store.h"
#include "text/locale_digits.h"
#include "text/number_text.h"

#include <QLabel>
#include <QLineEdit>
#include <QScrollBar>
#include <QSignalBlocker>

#include <algorithm>

namespace {
constexpr int RefreshedChannel = 3;
constexpr int AutoLabelRows = 40;
// The chart's own pen widths: a thin bar outline, a clearly visible line.
constexpr double BarPenWidth = 1;
constexpr double LinePenWidth = 30;
}

int LabelDivisions(int rowCount)
{
    const int whole = rowCount / AutoLabelRows;
    const int twiceRest = 2 * (rowCount % AutoLabelRows);
    if (twiceRest > AutoLabelRows || (twiceRest == AutoLabelRows && whole % 2 == 1))
        return whole + 1;
    return whole;
}

BeaconView::BeaconView(const BeaconStore &store, QWidget *parent) : QWidget(parent), m_store(store)
{
    m_rows = Place(new ChannelRows(this), QStringLiteral("Frame2"), TwipsRect(120, 120, 10095, 1095));
    connect(m_rows, &ChannelRows::chosen, this, &BeaconView::Option1_Click);
    buildBeaconLines();
    Frame1 = Place(new ChartFrame(this), QStringLiteral("Frame1"), TwipsRect(120, 1560, 10095, 4095));
    connect(Frame1, &ChartFrame::formChosen, this, &BeaconView::Check1_Click);
    buildNavigator();
}

// The address, the on-board time and the reception time under the rows.
void BeaconView::buildBeaconLines()
{
    Label1 = Place(new QLabel(this), QStringLiteral("Label1"), TwipsRect(240, 1320, 1815, 255));
    Place(new QLabel(QStringLiteral("OBC Time:"), this), QStringLiteral("Label6"), TwipsRect(3840, 1320, 975, 255));
    Label4 = Place(new QLabel(this), QStringLiteral("Label4"), TwipsRect(4920, 1320, 1935, 255));
    Label4->setFont(SansFont(8.25, true));
    Place(new QLabel(QStringLiteral("RX Time:"), this), QStringLiteral("Label5"), TwipsRect(7200, 1320, 735, 255));
    Label3 = Place(new QLabel(this), QStringLiteral("Label3"), TwipsRect(8160, 1320, 2055, 255));
    Label3->setFont(SansFont(8.25, true));
    Label3->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
}

void BeaconView::buildNavigator()
{
    // Five- and six-digit positions ("#36036 / 368036") are wider than the box.
    Text2 = Place(ReadOnlyBox(new FittingLineEdit(this), false), QStringLiteral("Text2"),
                  TwipsRect(7800, 5760, 975, 285));
    Text2->setAlignment(Qt::AlignRight);

    HScroll1 = Place(new QScrollBar(Qt::Horizontal, this), QStringLiteral("HScroll1"),
                     TwipsRect(8880, 5760, 1335, 375));
    HScroll1->setMinimum(1);
    HScroll1->setValue(1);
    HScroll1->setSingleStep(1);
    HScroll1->setPageStep(1);
    // Change is reported when a drag ends, not while the thumb moves.
    HScroll1->setTracking(false);
    connect(HScroll1, &QScrollBar::valueChanged, this, &BeaconView::navigatorMoved);
}

void BeaconView::InitChannels()
{
    m_rows->labelRows();
}

void BeaconView::setLimits(const LimitSet &limits)
{
    m_limits = limits;
    m_rows->setLimitsSet(limits.any());
}

void BeaconView::clearValues()
{
    m_rows->clearValues();
}

void BeaconView::setFormBoxShown(bool shown)
{
    Frame1->setFormBoxShown(shown);
}

void BeaconView::putNavigatorInTabOrderAfter(QWidget *previous)
{
    setTabOrder(previous, Text2);
    setTabOrder(Text2, HScroll1);
}

// The chart's caption and the highlighted row; neither the shown beacon nor
// the chart.
void BeaconView::select(int channel)
{
    m_selectedChannel = channel;
    // From the table: a row's controls show what the table says, and the
    // caption must not depend on what a control happens to hold.
    const QString caption = QString::fromLatin1(Channels[size_t(channel)].caption);
    const QString unit = QString::fromLatin1(Channels[size_t(channel)].unit);
    Frame1->setTitle(unit.isEmpty() ? caption : caption + QLatin1String(" (") + unit + QLatin1Char(')'));
    m_rows->highlight(channel);
}

void BeaconView::Option1_Click(int Index)
{
    select(Index);
    ShowBeacon();
    DrawChannelChart(Index);
}

void BeaconView::navigatorMoved(int position)
{
    m_slot = position;
    HScroll1_Change();
}

void BeaconView::HScroll1_Change()
{
    const int maximum = m_store.BeaconCount();
    // A scroll bar lowers its minimum to a maximum set below it, and would
    // then show slot 0. It keeps 1 as both while the store is empty; the
    // position check below still reads the store's count as the maximum.
    // Lowering the maximum may move the position and run this update again
    // from inside: both runs show the same.
    HScroll1->setMaximum(std::max(maximum, 1));
    if (m_slot > maximum)
        return;
    Text2->setText(NavigatorText(m_slot, maximum));
    ShowBeacon();
}

void BeaconView::ShowBeacon()
{
    // A slot outside the stored beacons shows empty boxes: an empty or stale
    // slot would otherwise read as a beacon in SAFE mode with zero values.
    const bool stored = m_slot >= 1 && m_slot <= m_store.BeaconCount();
    const BeaconRecord record = stored ? m_store.record(m_slot) : BeaconRecord();
    ChannelRowTexts rows = ShownChannelRows(stored ? &record : nullptr);
    showLimits(rows, stored ? &record : nullptr);
    m_rows->showValues(rows);
    Label1->setText(record.AddressText);
    // The stamp's text, its digits as the rest of the window has them.
    Label3->setText(LocaleDigits(record.RxTime));
    Label4->setText(record.ObcTime);
}

// The boxes' colours, and a value's name beside its number where the limits
// file names it ("3 nominal"). Without limits nothing changes.
void BeaconView::showLimits(ChannelRowTexts &rows, const BeaconRecord *record)
{
    std::array<LimitLevel, ChannelCount> levels{};
    if (record && m_limits.any()) {
        for (int c = 0; c < ChannelCount; ++c) {
            const double value = record->Values[size_t(c)];
            levels[size_t(c)] = m_limits.levelOf(c, value);
            if (const QString name = m_limits.valueName(c, value); !name.isEmpty())
                rows[size_t(c)].value = NumberText(value) + QLatin1Char(' ') + name;
        }
    }
    m_rows->showLevels(levels);
}

void BeaconView::Check1_Click(bool bars)
{
    m_bars = bars;
    DrawChannelChart(m_selectedChannel);
}

void BeaconView::DrawChannelChart(int channel)
{
    ChannelChart &chart = Frame1->chart();
    if (m_bars) {
        chart.setChartForm(ChartForm::Bars);
        chart.setSeriesPenWidth(BarPenWidth);
    } else {
        chart.setChartForm(ChartForm::Line);
        chart.setSeriesPenWidth(LinePenWidth);
    }
    chart.setRowCount(m_store.BeaconCount());
    SetLimitBands(chart, chart.axisRect(), m_limits.channels[size_t(channel)]);
    const int rows = chart.rowCount();
    if (rows > AutoLabelRows)
        chart.setLabelDivisions(LabelDivisions(rows));
    else
        chart.setAutoLabels();

    const BeaconStore &store = m_store;
    chart.setRowValues([&store, channel](qsizetype row) { return store.value(int(row), channel); });
    ShowLimitBandsWithin(chart, chart.axisRect(), rows > 0);
    // Characters 12 to 19 of the reception time: the time of day.
    const QLocale locale;
    chart.setRowLabels([&store, &locale](int row) { return LocaleDigits(store.rxTime(row).mid(11, 8), locale); });
    chart.replot(QCustomPlot::rpQueuedReplot);
    emit chartDrawn(channel);
}

void BeaconView::refreshAfterLog()
{
    Option1_Click(RefreshedChannel);
    // Marking the button reports no click of its own: the selection above
    // already ran.
    m_rows->mark(RefreshedChannel);
    HScroll1_Change();
    // A load that brought no beacon reads as at start: no position beside
    // the empty boxes and chart.
    if (m_store.BeaconCount() == 0)
        Text2->clear();
    emit refreshed();
}

void BeaconView::goToSlot(int slot)
{
    if (slot < 1 || slot > m_store.BeaconCount())
        return;
    HScroll1->setValue(slot);
}

void BeaconView::goToFirst()
{
    m_slot = 1;
    const QSignalBlocker quiet(HScroll1);
    HScroll1->setValue(1);
}

void BeaconView::refreshLive(int countBefore)
{
    const int count = m_store.BeaconCount();
    if (m_slot >= countBefore || m_followNewest)
        m_slot = std::max(count, 1);
    m_followNewest = false;
    // The first beacons select channel 3 as a log would; the chart and the
    // beacon follow once, below.
    if (countBefore == 0) {
        select(RefreshedChannel);
        m_rows->mark(RefreshedChannel);
    }
    DrawChannelChart(m_selectedChannel);
    HScroll1_Change();
    // The view already shows the slot: the bar only follows.
    const QSignalBlocker quiet(HScroll1);
    HScroll1->setValue(m_slot);
    emit refreshed();
}
