#include "csv_writer.h"

#include "block_output.h"
#include "byte_texts.h"
#include "text_line.h"

#include "beacon/beacon_store.h"
#include "beacon/channel_table.h"
#include "text/number_text.h"

#include <vector>

namespace {
// The field each byte value of each channel makes: its number in the file's
// form and the ";" that closes it.
std::vector<ByteTexts> csvFields()
{
    std::vector<ByteTexts> fields;
    fields.reserve(ChannelCount);
    for (int c = 0; c < ChannelCount; ++c) {
        fields.emplace_back([c](unsigned char b) {
            return FileBytes(NumberText(ChannelValue(c, b))) + ';';
        });
    }
    return fields;
}
}

bool WriteCsv(QIODevice &device, const BeaconStore &store)
{
    BlockOutput out(device);
    QString header;
    for (const Channel &channel : ChannelTable())
        header += QLatin1String(channel.caption) + QLatin1Char(';');
    AppendTextLine(out, header);

    const std::vector<ByteTexts> fields = csvFields();
    qsizetype longestLine = 2;
    for (const ByteTexts &field : fields)
        longestLine += field.width();
    const int count = store.BeaconCount();
    for (int slot = 1; slot <= count && out.ok(); ++slot) {
        const unsigned char *frame = store.beaconFrame(slot);
        char *line = out.room(longestLine);
        for (int c = 0; c < ChannelCount; ++c)
            line = fields[size_t(c)].copy(line, frame[ChannelOffset(c)]);
        *line++ = '\r';
        *line++ = '\n';
        out.advance(line);
    }
    return out.flush();
}
