#pragma once

#include "beacon/channel_table.h"
#include "beacon/shown_channel_rows.h"
#include "limits/channel_limits.h"

#include <QWidget>

class BeaconStore;
class ChannelRows;
class ChartFrame;
class QLabel;
class QLineEdit;
class QScrollBar;

// Rows from one shown row label to the next, for more than 40 rows: the row
// count / 40, an exact half going to the even neighbour.
int LabelDivisions(int rowCount);

// The beacon rows, the navigator and the channel chart of the main window.
// It lies over the whole client area, which the window shares with it, and
// builds, names and writes its own controls: from the store, and from its
// own values, the channel in the chart, the navigator's slot and the chart
// form. The window tells it when the store changed.
class BeaconView : public QWidget
{
    Q_OBJECT

public:
    BeaconView(const BeaconStore &store, QWidget *parent);

    // Captions and units of the channel rows.
    void InitChannels();
    // The limits the value boxes and the chart show; none unless set.
    void setLimits(const LimitSet &limits);
    void clearValues();
    // What the window shows after each log: channel 3 selected and marked,
    // then the navigator over the new count.
    void refreshAfterLog();
    // What the window shows as beacons come in live: the chart of the
    // selected channel over the new count, the navigator's maximum with it,
    // and the newest beacon while the navigator stood at `countBefore`, the
    // end; elsewhere it stays where the user put it. A view that showed no
    // beacon yet shows its first ones as after a log.
    void refreshLive(int countBefore);
    // The navigator moved to `slot`, as if the user had put it there.
    void goToSlot(int slot);
    // Where a load puts the view: the first beacon.
    void goToFirst();
    // The next live refresh shows the newest beacon, wherever the view stands.
    void followNewest() { m_followNewest = true; }

    // The channel rows as they read on screen, for the TLM report.
    ChannelRowTexts shownRows() const { return ShownChannelRows(m_store, m_slot); }
    // The window's picture leaves the chart form box "B" out.
    void setFormBoxShown(bool shown);
    // Tab reaches the navigator right after `previous`, a control of the
    // window on the same line.
    void putNavigatorInTabOrderAfter(QWidget *previous);

signals:
    // The chart was drawn anew for `channel`; its replot follows.
    void chartDrawn(int channel);
    // The view shows the store as it now stands, after a log or live beacons.
    void refreshed();

private:
    void buildBeaconLines();
    void buildNavigator();
    void select(int channel);
    void Option1_Click(int Index);
    void navigatorMoved(int position);
    void HScroll1_Change();
    void ShowBeacon();
    void DrawChannelChart(int channel);
    void Check1_Click(bool bars);
    void showLimits(ChannelRowTexts &rows, const BeaconRecord *record);

    const BeaconStore &m_store;
    ChannelRows *m_rows = nullptr;
    QLabel *Label1 = nullptr;       // address text
    QLabel *Label3 = nullptr;       // reception time
    QLabel *Label4 = nullptr;       // on-board time
    ChartFrame *Frame1 = nullptr;
    QLineEdit *Text2 = nullptr;     // navigator position
    QScrollBar *HScroll1 = nullptr;
    int m_selectedChannel = 0;
    int m_slot = 1;
    bool m_followNewest = false;
    bool m_bars = true;
    LimitSet m_limits;
};
