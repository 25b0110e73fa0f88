#pragma once

#include "beacon/channel_table.h"

#include <array>

class BeaconStore;
class ChannelChart;
class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QRadioButton;
class QScrollBar;

// Rows from one shown row label to the next, for more than 40 rows: the row
// count / 40, an exact half going to the even neighbour.
int LabelDivisions(int rowCount);

// The beacon rows, the navigator and the channel chart of the main window.
// The window builds the controls and hands them over; the view writes them
// from the store and from its own values: the channel in the chart, the
// navigator's slot and the chart form.
class BeaconView
{
public:
    explicit BeaconView(const BeaconStore &store) : m_store(store) {}

    std::array<QRadioButton *, ChannelCount> Option1{};
    std::array<QLineEdit *, ChannelCount> Text1{};
    std::array<QLabel *, ChannelCount> Label2{};
    QLabel *Label1 = nullptr;   // address text
    QLabel *Label3 = nullptr;   // reception time
    QLabel *Label4 = nullptr;   // on-board time
    QLineEdit *Text2 = nullptr; // navigator position
    QScrollBar *HScroll1 = nullptr;
    QGroupBox *Frame1 = nullptr;
    QCheckBox *Check1 = nullptr;
    ChannelChart *MSChart1 = nullptr;

    // Captions and units of the channel rows.
    void InitChannels();
    void clearValues();
    // Selects channel `Index`: its row highlighted, the chart drawn over it.
    void Option1_Click(int Index);
    // Takes the count as the navigator's maximum and shows its beacon.
    void HScroll1_Change();
    void ShowBeacon();
    void DrawChannelChart(int channel);
    // The chart form box "B": bars while ticked, a line otherwise.
    void Check1_Click(bool bars);
    // What the window shows after each log: channel 3 selected and marked,
    // then the navigator over the new count.
    void refreshAfterLog();
    // What the window shows as beacons come in live: the chart of the
    // selected channel over the new count, the navigator's maximum with it,
    // and the newest beacon while the navigator stood at `countBefore`, the
    // end; elsewhere it stays where the user put it.
    void refreshLive(int countBefore);

    int SelectedChannel() const { return m_selectedChannel; }
    int slot() const { return m_slot; }
    bool barsChosen() const { return m_bars; }
    // The channel rows as they read on screen, for the TLM report.
    ChannelRowTexts shownRows() const { return ShownChannelRows(m_store, m_slot); }

    // The navigator moved to `position`, by the user or by a new maximum.
    void navigatorMoved(int position);

private:
    const BeaconStore &m_store;
    int m_selectedChannel = 0;
    int m_slot = 1;
    bool m_bars = true;
};
