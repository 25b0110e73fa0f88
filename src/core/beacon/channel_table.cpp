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
    if (slot < 1 || slot > store.BeaconCount())
        return ShownChannelRows(nullptr);
    const BeaconRecord record = store.record(slot);
    return ShownChannelRows(&record);
}

ChannelRowTexts ShownChannelRows(const BeaconRecord *record)
{
    ChannelRowTexts rows;
    for (int c = 0; c < ChannelCount; ++c) {
        const Channel &channel = Channels[size_t(c)];
        rows[c].caption = QString::fromLatin1(channel.caption);
        rows[c].unit = QString::fromLatin1(channel.unit);
        if (record)
            rows[c].value = ChannelDisplayText(c, record->Values[size_t(c)]);
    }
    return rows;
}
