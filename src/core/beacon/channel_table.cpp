/*
 * Writes a channel's engineering value as the beacon view shows it, by the display form the
 * channel table gives it.
 */
#include "channel_table.h"

#include "text/number_text.h"

// A mode value with no name here, 2 or 5 say, reads as its number.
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
    switch (Channels[size_t(index)].form) {
    case DisplayForm::ModeName: return modeText(value);
    case DisplayForm::TwoDecimals: return TwoDecimalText(value);
    case DisplayForm::Number: break;
    }
    return NumberText(value);
}
