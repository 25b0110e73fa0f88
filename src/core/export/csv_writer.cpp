#include "csv_writer.h"

#include "text_line.h"

#include "beacon/beacon_store.h"
#include "beacon/channel_table.h"
#include "text/number_text.h"

bool WriteCsv(QIODevice &out, const BeaconStore &store)
{
    QString header;
    for (const Channel &channel : ChannelTable())
        header += QLatin1String(channel.caption) + QLatin1Char(';');
    if (!WriteTextLine(out, header))
        return false;

    const int count = store.BeaconCount();
    QString line;
    for (int slot = 1; slot <= count; ++slot) {
        line.clear();
        for (int c = 0; c < ChannelCount; ++c)
            line += NumberText(store.value(slot, c)) + QLatin1Char(';');
        if (!WriteTextLine(out, line))
            return false;
    }
    return true;
}
