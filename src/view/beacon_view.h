#pragma once

#include "decode/channel_table.h"

#include <array>

class ChannelChart;
class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QRadioButton;
class QScrollBar;

// The controls of the main window that the beacon view and the channel chart
// write, and the one value they keep: the channel the chart shows. The window
// owns the controls; the view only points at them.
struct BeaconView
{
    std::array<QRadioButton *, ChannelCount> Option1{};
    std::array<QLineEdit *, ChannelCount> Text1{};
    std::array<QLabel *, ChannelCount> Label2{};
    QLabel *Label1 = nullptr;   // address text
    QLabel *Label3 = nullptr;   // reception time
    QLabel *Label4 = nullptr;   // on-board time
    QLineEdit *Text2 = nullptr;   // navigator position
    QScrollBar *HScroll1 = nullptr;
    QGroupBox *Frame1 = nullptr;
    QCheckBox *Check1 = nullptr;
    ChannelChart *MSChart1 = nullptr;

    int SelectedChannel = 0;
};
