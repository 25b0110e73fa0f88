#include "listing.h"

#include "json_lines.h"

#include "decode/decoder_state.h"

#include <cstdio>

static void write(const QByteArray &text)
{
    std::fwrite(text.constData(), 1, size_t(text.size()), stdout);
}

// Lines are gathered into blocks before they are written.
constexpr qsizetype BlockSize = 1 << 20;

void PrintBeacons(const DecoderState &state)
{
    QByteArray block;
    block.reserve(BlockSize + 1024);
    for (int slot = 1; slot <= state.beacons.BeaconCount(); ++slot) {
        AppendBeaconJson(block, state.beacons, slot);
        block += '\n';
        if (block.size() >= BlockSize) {
            write(block);
            block.resize(0);   // keeps its room
        }
    }
    write(block);
}

void PrintFrames(const DecoderState &state)
{
    QByteArray block;
    for (qsizetype i = 0; i < state.frameLog.count(); ++i) {
        block += state.frameLog.line(i);
        block += '\n';
        if (block.size() >= BlockSize) {
            write(block);
            block.resize(0);   // keeps its room
        }
    }
    write(block);
}

void PrintSummary(const DecoderState &state)
{
    std::printf("frames=%lld beacons=%d stamps=%lld\n", qlonglong(state.frameLog.count()),
                state.beacons.BeaconCount(), qlonglong(state.stampCount));
}
