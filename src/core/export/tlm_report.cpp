#include "tlm_report.h"

#include "pad_right.h"
#include "text_line.h"

#include "beacon/beacon_store.h"

namespace {
constexpr int TitleWidth = 56;
constexpr char ProgramName[] = "QUENDAR FM Telemetry Decoder";
constexpr char Credit[] = "by QUENDAR ground station";
static_assert(sizeof ProgramName - 1 + 3 + sizeof Credit - 1 == TitleWidth,
              "the title line fills the width of the rule under it");

QString channelLine(const ChannelRowText &left, const ChannelRowText &right)
{
    return PadRight(left.caption, 20) + PadRight(left.value, 10) + PadRight(left.unit, 10)
           + QLatin1String(" |  ")
           + PadRight(right.caption, 20) + PadRight(right.value, 10) + PadRight(right.unit, 8);
}
}

QString TlmTitleLine()
{
    return QLatin1String(ProgramName) + QLatin1String("   ") + QLatin1String(Credit);
}

bool WriteTlmReport(QIODevice &out, const BeaconStore &store, const ChannelRowTexts &rows)
{
    bool ok = WriteTextLine(out, TlmTitleLine())
              && WriteTextLine(out, QString(TitleWidth, QLatin1Char('=')))
              && WriteTextLine(out, QString());

    const int count = store.BeaconCount();
    for (int slot = 1; ok && slot <= count; ++slot) {
        ok = WriteTextLine(out, store.rxTime(slot) + QLatin1String(" | "));
    }

    ok = ok && WriteTextLine(out, QString());
    for (int i = 0; ok && i < ChannelCount; i += 2)
        ok = WriteTextLine(out, channelLine(rows[i], rows[i + 1]));
    return ok;
}
