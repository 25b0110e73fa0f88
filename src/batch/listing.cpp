#include "listing.h"

#include "json_lines.h"

#include "decode/decoder_state.h"

#include <cstdio>
#include <functional>

static void write(const QByteArray &text)
{
    std::fwrite(text.constData(), 1, size_t(text.size()), stdout);
}

// Lines are gathered into blocks of about a megabyte before they are written.
static void writeLines(qsizetype count, const std::function<void(QByteArray &, qsizetype)> &appendLine)
{
    constexpr qsizetype BlockSize = 1 << 20;
    QByteArray block;
    block.reserve(BlockSize + 1024);
    for (qsizetype i = 0; i < count; ++i) {
        appendLine(block, i);
        block += '\n';
        if (block.size() >= BlockSize) {
            write(block);
            block.resize(0);   // keeps its room
        }
    }
    write(block);
}

void PrintBeacons(const DecoderState &state)
{
    writeLines(state.beacons.BeaconCount(), [&state](QByteArray &out, qsizetype i) {
        AppendBeaconJson(out, state.beacons, int(i) + 1);
    });
}

void PrintFrames(const DecoderState &state)
{
    writeLines(state.frameLog.count(), [&state](QByteArray &out, qsizetype i) { out += state.frameLog.line(i); });
}

void PrintSummary(const DecoderState &state)
{
    std::printf("frames=%lld beacons=%d stamps=%lld\n", qlonglong(state.frameLog.count()),
                state.beacons.BeaconCount(), qlonglong(state.stampCount));
}
