#include "beacon_view.h"

#include "channel_chart.h"
#include "view_colours.h"
#include "window_look.h"

#include "beacon/beacon_store.h"
#include "text/locale_digits.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QScrollBar>
#include <QSignalBlocker>

#include <algorithm>

namespace {
constexpr int RefreshedChannel = 3;
constexpr int AutoLabelRows = 40;
// The chart's own pen widths: a thin bar outline, a clearly visible line.
constexpr double BarPenWidth = 1;
constexpr double LinePenWidth = 30;

// An auto-exclusive button refuses to be unmarked while it is the marked one;
// the selection unmarks the others whether or not one of them is marked.
void unmark(QRadioButton *button)
{
    if (!button->isChecked())
        return;
    button->setAutoExclusive(false);
    button->setChecked(false);
    button->setAutoExclusive(true);
}
}

int LabelDivisions(int rowCount)
{
    const int whole = rowCount / AutoLabelRows;
    const int twiceRest = 2 * (rowCount % AutoLabelRows);
    if (twiceRest > AutoLabelRows || (twiceRest == AutoLabelRows && whole % 2 == 1))
        return whole + 1;
    return whole;
}

void BeaconView::InitChannels()
{
    const auto &channels = Channels;
    for (int n = 0; n < ChannelCount; ++n)
        Option1[n]->setText(QString::fromLatin1(channels[n].caption));
    // The mode has no unit: its label stays as the window was built.
    for (int n = 1; n < ChannelCount; ++n)
        Label2[n]->setText(QString::fromLatin1(channels[n].unit));
}

void BeaconView::clearValues()
{
    for (QLineEdit *box : Text1)
        box->clear();
}

void BeaconView::Option1_Click(int Index)
{
    m_selectedChannel = Index;
    const QString caption = Option1[Index]->text();
    const QString unit = Label2[Index]->text();
    Frame1->setTitle(unit.isEmpty() ? caption : caption + QLatin1String(" (") + unit + QLatin1Char(')'));
    for (int i = 0; i < ChannelCount; ++i) {
        if (i == Index)
            continue;
        SetColour(Text1[i], QPalette::Base, ValueBoxWhite);
        unmark(Option1[i]);
    }
    SetColour(Text1[Index], QPalette::Base, ValueBoxSelected);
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
    Text2->setText(LocaleDigits(QStringLiteral("#%1 / %2").arg(m_slot).arg(maximum)));
    ShowBeacon();
}

void BeaconView::ShowBeacon()
{
    // A slot outside the stored beacons shows empty boxes: an empty or stale
    // slot would otherwise read as a beacon in SAFE mode with zero values.
    const ChannelRowTexts rows = shownRows();
    for (int n = 0; n < ChannelCount; ++n) {
        Text1[n]->setText(rows[n].value);
        // "EOP MODE" is wider than its box: show how it begins.
        Text1[n]->setCursorPosition(0);
    }
    const bool stored = m_slot >= 1 && m_slot <= m_store.BeaconCount();
    const BeaconRecord record = stored ? m_store.record(m_slot) : BeaconRecord();
    Label1->setText(record.AddressText);
    // The stamp's text, its digits as the rest of the window has them.
    Label3->setText(LocaleDigits(record.RxTime));
    Label4->setText(record.ObcTime);
}

void BeaconView::Check1_Click(bool bars)
{
    m_bars = bars;
    DrawChannelChart(m_selectedChannel);
}

void BeaconView::DrawChannelChart(int channel)
{
    ChannelChart &chart = *MSChart1;
    if (m_bars) {
        chart.setChartForm(ChartForm::Bars);
        chart.setSeriesPenWidth(BarPenWidth);
    } else {
        chart.setChartForm(ChartForm::Line);
        chart.setSeriesPenWidth(LinePenWidth);
    }
    chart.setRowCount(m_store.BeaconCount());
    const int rows = chart.rowCount();
    if (rows > AutoLabelRows)
        chart.setLabelDivisions(LabelDivisions(rows));
    else
        chart.setAutoLabels();

    const BeaconStore &store = m_store;
    chart.setRowValues([&store, channel](qsizetype row) { return store.value(int(row), channel); });
    // Characters 12 to 19 of the reception time: the time of day.
    const QLocale locale;
    chart.setRowLabels([&store, &locale](int row) { return LocaleDigits(store.rxTime(row).mid(11, 8), locale); });
    chart.replot(QCustomPlot::rpQueuedReplot);
}

void BeaconView::refreshAfterLog()
{
    Option1_Click(RefreshedChannel);
    // Marking the button reports no click of its own: the selection above
    // already ran.
    Option1[RefreshedChannel]->setChecked(true);
    HScroll1_Change();
}

void BeaconView::refreshLive(int countBefore)
{
    const int count = m_store.BeaconCount();
    if (m_slot >= countBefore)
        m_slot = std::max(count, 1);
    DrawChannelChart(m_selectedChannel);
    HScroll1_Change();
    // The view already shows the slot: the bar only follows.
    const QSignalBlocker quiet(HScroll1);
    HScroll1->setValue(m_slot);
}
