#include "listing.h"

#include "json_lines.h"

#include "session/decode_session.h"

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

void PrintBeacons(const DecodeSession &session)
{
    const BeaconStore &store = session.beacons();
    writeLines(store.BeaconCount(), [&store](QByteArray &out, qsizetype i) {
        AppendBeaconJson(out, store, int(i) + 1);
    });
}

void PrintFrames(const DecodeSession &session)
{
    const FrameLog &log = session.frameLog();
    writeLines(log.count(), [&log](QByteArray &out, qsizetype i) { out += log.line(i); });
}

void PrintSummary(const DecodeSession &session)
{
    std::printf("frames=%lld beacons=%d stamps=%lld\n", qlonglong(session.frameLog().count()),
                session.beacons().BeaconCount(), qlonglong(session.stampCount()));
}
