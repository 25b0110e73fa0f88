/*
 * Writes the CSV export: a header line through the text-line path, then one line per beacon built
 * from per-channel tables of field texts, so no number is formatted per beacon and lines go into
 * the output block directly.
 */
#include "csv_writer.h"

#include "block_output.h"
#include "byte_texts.h"
#include "file_text.h"
#include "text_line.h"

#include "beacon/beacon_store.h"
#include "beacon/channel_table.h"
#include "text/number_text.h"

#include <optional>
#include <vector>

namespace {
// The field each byte value of each channel makes: its number in the file's
// form and the ";" that closes it. Nothing when a number has no Latin-1 form.
std::optional<std::vector<ByteTexts>> csvFields()
{
    const FileTextForm form;
    bool latin1 = true;
    std::vector<ByteTexts> fields;
    fields.reserve(ChannelCount);
    for (int c = 0; c < ChannelCount; ++c) {
        fields.emplace_back([c, &form, &latin1](unsigned char b) {
            // A number the file's form cannot write in Latin-1 makes the whole table unusable; the
            // lambda still returns a field so every byte value gets one.
            const std::optional<QByteArray> number = form.bytes(NumberText(ChannelValue(c, b)));
            latin1 = latin1 && number;
            return number.value_or(QByteArray()) + ';';
        });
    }
    if (!latin1)
        return std::nullopt;
    return fields;
}
}

bool WriteCsv(QIODevice &device, const BeaconStore &store)
{
    BlockOutput out(device);
    QString header;
    for (const Channel &channel : Channels)
        header += QLatin1String(channel.caption) + QLatin1Char(';');
    if (!AppendTextLine(out, header))
        return false;

    const std::optional<std::vector<ByteTexts>> fields = csvFields();
    if (!fields)
        return false;
    // Two bytes for CR LF plus each table's padded width: copy() may write a full width per field,
    // so the room asked for must cover the padding past the last text.
    qsizetype longestLine = 2;
    for (const ByteTexts &field : *fields)
        longestLine += field.width();
    const int count = store.BeaconCount();
    for (int slot = 1; slot <= count && out.ok(); ++slot) {
        const unsigned char *frame = store.beaconFrame(slot);
        char *line = out.room(longestLine);
        for (int c = 0; c < ChannelCount; ++c)
            line = (*fields)[size_t(c)].copy(line, frame[Channels[size_t(c)].offset]);
        *line++ = '\r';
        *line++ = '\n';
        out.advance(line);
    }
    return out.flush();
}
