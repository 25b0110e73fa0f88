#include "export_formats.h"

#include "blocks_in_order.h"
#include "export_text.h"

#include "beacon/beacon_store.h"
#include "text/number_text.h"

#include <algorithm>
#include <cstring>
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

// Blocks of this many lines, about 200 kB, are made on every core at once
// and written in order: a million lines take half the time on two.
constexpr int CsvLinesPerBlock = 4096;

bool WriteCsv(QIODevice &device, const BeaconStore &store)
{
    BlockOutput out(device);
    QString header;
    for (const Channel &channel : Channels)
        header += QLatin1String(channel.caption) + QLatin1Char(';');
    if (!AppendTextLine(out, header) || !out.flush())
        return false;

    const std::optional<std::vector<ByteTexts>> fields = csvFields();
    if (!fields)
        return false;
    qsizetype longestLine = 2;
    for (const ByteTexts &field : *fields)
        longestLine += field.width();
    const int count = store.BeaconCount();
    const auto makeBlock = [&](int block, QByteArray &lines) {
        const int first = block * CsvLinesPerBlock + 1;
        const int last = std::min(count, first + CsvLinesPerBlock - 1);
        lines.resize(qsizetype(last - first + 1) * longestLine);
        char *line = lines.data();
        for (int slot = first; slot <= last; ++slot) {
            const unsigned char *frame = store.beaconFrame(slot);
            for (int c = 0; c < ChannelCount; ++c)
                line = (*fields)[size_t(c)].copy(line, frame[Channels[size_t(c)].offset]);
            *line++ = '\r';
            *line++ = '\n';
        }
        lines.truncate(line - lines.constData());
    };
    const auto writeBlock = [&device](const QByteArray &block) { return WriteAll(device, block.constData(), block.size()); };
    return WriteBlocksInOrder((count + CsvLinesPerBlock - 1) / CsvLinesPerBlock, makeBlock, writeBlock);
}

namespace {
constexpr int TitleWidth = 56;
constexpr char ProgramName[] = "QUENDAR FM Telemetry Decoder";
constexpr char Credit[] = "by QUENDAR ground station";
static_assert(sizeof ProgramName - 1 + 3 + sizeof Credit - 1 == TitleWidth,
              "the title line fills the width of the rule under it");

// The rows as the window shows them, in the file's form before they are
// padded: a sign the file writes otherwise may be of another length.
ChannelRowTexts fileRows(ChannelRowTexts rows)
{
    const FileTextForm form;
    for (ChannelRowText &row : rows) {
        row.caption = form.text(row.caption);
        row.value = form.text(row.value);
        row.unit = form.text(row.unit);
    }
    return rows;
}

QString channelLine(const ChannelRowText &left, const ChannelRowText &right)
{
    return PadRight(left.caption, 20) + PadRight(left.value, 10) + PadRight(left.unit, 10)
           + QLatin1String(" |  ")
           + PadRight(right.caption, 20) + PadRight(right.value, 10) + PadRight(right.unit, 8);
}

// The reception times are Latin-1, as the file is: copied as they are.
void appendRxTimes(BlockOutput &out, const BeaconStore &store)
{
    constexpr char End[] = " | \r\n";
    constexpr qsizetype EndLength = sizeof End - 1;
    const int count = store.BeaconCount();
    for (int slot = 1; slot <= count && out.ok(); ++slot) {
        const QByteArray time = store.rxTimeBytes(slot);
        char *line = out.room(time.size() + EndLength);
        std::memcpy(line, time.data(), size_t(time.size()));
        std::memcpy(line + time.size(), End, EndLength);
        out.advance(line + time.size() + EndLength);
    }
}
}

QString TlmTitleLine()
{
    return QLatin1String(ProgramName) + QLatin1String("   ") + QLatin1String(Credit);
}

bool WriteTlmReport(QIODevice &device, const BeaconStore &store, const ChannelRowTexts &shownRows)
{
    BlockOutput out(device);
    bool ok = AppendTextLine(out, TlmTitleLine())
              && AppendTextLine(out, QString(TitleWidth, QLatin1Char('=')))
              && AppendTextLine(out, QString());
    if (ok)
        appendRxTimes(out, store);
    ok = ok && AppendTextLine(out, QString());
    const ChannelRowTexts rows = fileRows(shownRows);
    // With an odd number of channels the last line's right half stays blank.
    const ChannelRowText none;
    for (size_t i = 0; ok && i < rows.size(); i += 2)
        ok = AppendTextLine(out, channelLine(rows[i], i + 1 < rows.size() ? rows[i + 1] : none));
    return out.flush() && ok;
}
