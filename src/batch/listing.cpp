#include "listing.h"

#include "export/export_text.h"
#include "export/json_lines.h"
#include "session/decode_session.h"

#include <QFile>

#include <cstdio>

namespace {
// Standard output as a device for the block writers; what printf wrote
// before stays ahead of it, as both go through the same stream.
struct StandardOutput : QFile
{
    StandardOutput() { open(stdout, QIODevice::WriteOnly | QIODevice::Unbuffered); }
};
}

void PrintBeacons(const DecodeSession &session)
{
    StandardOutput out;
    WriteJsonLines(out, session.beacons());
}

void PrintFrames(const DecodeSession &session)
{
    StandardOutput device;
    BlockOutput out(device);
    const FrameLog &log = session.frameLog();
    for (qsizetype i = 0; i < log.count() && out.ok(); ++i) {
        out.append(log.line(i));
        out.append("\n");
    }
    out.flush();
}

void PrintSummary(const DecodeSession &session)
{
    std::printf("frames=%lld beacons=%d stamps=%lld\n", qlonglong(session.frameLog().count()),
                session.beacons().BeaconCount(), qlonglong(session.stampCount()));
}
