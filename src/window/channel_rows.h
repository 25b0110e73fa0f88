#pragma once

#include "frame_box.h"

#include "beacon/shown_channel_rows.h"
#include "limits/channel_limits.h"

#include <array>

class QLabel;
class QLineEdit;
class QRadioButton;

// The group box "Beacon" with one row per channel of the channel table: an
// option button that chooses the channel for the chart, a box for the value
// of the shown beacon and a label for the unit. The controls are named
// Option1_n, Text1_n and Label2_n after the channel's index n.
class ChannelRows : public FrameBox
{
    Q_OBJECT

public:
    explicit ChannelRows(QWidget *parent);

    // Captions and units from the channel table.
    void labelRows();
    void clearValues();
    void showValues(const ChannelRowTexts &rows);
    // The value box of `channel` highlighted, the others white and their
    // buttons unmarked; the channel's own button is left as it stands.
    void highlight(int channel);
    void mark(int channel);
    // The boxes of values beyond a limit turn yellow or red, selected or not.
    void showLevels(const std::array<LimitLevel, ChannelCount> &levels);
    // Whether limits are set: the selection then takes a colour no limit has.
    void setLimitsSet(bool set);

signals:
    // The user clicked the option button of `channel`.
    void chosen(int channel);

private:
    void buildRow(int channel);
    void paintBoxes();

    std::array<QRadioButton *, ChannelCount> Option1{};
    std::array<QLineEdit *, ChannelCount> Text1{};
    std::array<QLabel *, ChannelCount> Label2{};
    int m_selected = -1;   // none before the first selection
    std::array<LimitLevel, ChannelCount> m_levels{};
    bool m_limitsSet = false;
};
