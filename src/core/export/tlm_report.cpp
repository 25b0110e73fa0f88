#include "tlm_report.h"

#include "block_output.h"
#include "file_text.h"
#include "pad_right.h"
#include "text_line.h"

#include "beacon/beacon_store.h"

#include <cstring>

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
