#include "listing.h"

#include "json_lines.h"

#include "decode/decoder_state.h"

#include <cstdio>

static void write(const QByteArray &text)
{
    std::fwrite(text.constData(), 1, size_t(text.size()), stdout);
}

void PrintBeacons(const DecoderState &state)
{
    for (int slot = 1; slot <= state.beacons.BeaconCount(); ++slot)
        write(BeaconJson(state.beacons, slot) + '\n');
}

void PrintFrames(const DecoderState &state)
{
    for (qsizetype i = 0; i < state.frameLog.count(); ++i)
        write(state.frameLog.line(i) + '\n');
}

void PrintSummary(const DecoderState &state)
{
    std::printf("frames=%lld beacons=%d stamps=%lld\n", qlonglong(state.frameLog.count()),
                state.beacons.BeaconCount(), qlonglong(state.stampCount));
}
