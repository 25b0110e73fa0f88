/*
 * Describes the eight beacon channels and converts a channel's source byte to its value, then that
 * value to the text the view shows. Each function takes a channel index from 0 to ChannelCount -
 * 1.
 */
#include "channel_table.h"

#include "number_text.h"

const std::array<Channel, ChannelCount> &ChannelTable()
{
    // The table is built once, on the first call.
    static const std::array<Channel, ChannelCount> table = {{
        {"Mode", "", 36, DisplayForm::ModeName},
        {"Batt Voltage", "V", 37, DisplayForm::TwoDecimals},
        {"Batt Current", "mA", 38, DisplayForm::TwoDecimals},
        {"3V3 Bus Current", "mA", 39, DisplayForm::TwoDecimals},
        {"5V Bus Current", "mA", 40, DisplayForm::TwoDecimals},
        {"COMM Temperature", "C", 41, DisplayForm::Number},
        {"EPS Temperature", "C", 42, DisplayForm::Number},
        {"Battery Temperature", "C", 43, DisplayForm::Number},
    }};
    return table;
}

double ChannelValue(int index, unsigned char b)
{
    const double v = b;
    switch (index) {
    case 0: return v;
    // Byte 100 gives 160 / 20 = 8.
    case 1: return (v + 60) / 20;
    // Divide before multiplying: the other order changes the last bit.
    case 2: return (v - 123) / 127 * 1000;
    case 3:
    case 4: return v * 25;
    // This covers channels 5 to 7 and any other index; byte 100 gives 10.
    default: return (v - 60) / 4;
    }
}

static QString modeText(double value)
{
    // Mode 2, and any value not named here, is written as a number.
    if (value == 0) return QStringLiteral("SAFE");
    if (value == 1) return QStringLiteral("INITIAL");
    if (value == 3) return QStringLiteral("NOMINAL");
    if (value == 4) return QStringLiteral("EOP MODE");
    return NumberText(value);
}

QString ChannelDisplayText(int index, double value)
{
    switch (ChannelTable()[index].form) {
    case DisplayForm::ModeName: return modeText(value);
    case DisplayForm::TwoDecimals: return TwoDecimalText(value);
    case DisplayForm::Number: break;
    }
    return NumberText(value);
}
