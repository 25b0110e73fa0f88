#include "channel_table.h"

#include "text/number_text.h"

const std::array<Channel, ChannelCount> &ChannelTable()
{
    static const std::array<Channel, ChannelCount> table = {{
        {"Mode", "", DisplayForm::ModeName},
        {"Batt Voltage", "V", DisplayForm::TwoDecimals},
        {"Batt Current", "mA", DisplayForm::TwoDecimals},
        {"3V3 Bus Current", "mA", DisplayForm::TwoDecimals},
        {"5V Bus Current", "mA", DisplayForm::TwoDecimals},
        {"COMM Temperature", "C", DisplayForm::Number},
        {"EPS Temperature", "C", DisplayForm::Number},
        {"Battery Temperature", "C", DisplayForm::Number},
    }};
    return table;
}

static QString modeText(double value)
{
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
