#include "channel_table.h"

#include "beacon_store.h"

#include "text/number_text.h"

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

ChannelRowTexts ShownChannelRows(const BeaconStore &store, int slot)
{
    const bool filled = slot >= 1 && slot <= store.BeaconCount();
    ChannelRowTexts rows;
    for (int c = 0; c < ChannelCount; ++c) {
        const Channel &channel = Channels[size_t(c)];
        rows[c].caption = QString::fromLatin1(channel.caption);
        rows[c].unit = QString::fromLatin1(channel.unit);
        if (filled)
            rows[c].value = ChannelDisplayText(c, store.value(slot, c));
    }
    return rows;
}
