#include "listing.h"

#include "export/export_text.h"
#include "export/json_lines.h"
#include "session/decode_session.h"

#include <QFile>

#include <cstdio>
#include <unistd.h>

namespace {
// Standard output as a device for the block writers, written to the system
// straight, so that a failure keeps the system's reason.
struct StandardOutput : QFile
{
    StandardOutput()
    {
        std::fflush(stdout);   // what printf wrote before stays ahead of it
        open(STDOUT_FILENO, QIODevice::WriteOnly | QIODevice::Unbuffered);
    }
    Result<> written(bool ok) const { return ok ? Done() : Result<>(Failure{errorString(), {}}); }
};
}

Result<> PrintBeacons(const DecodeSession &session)
{
    StandardOutput out;
    return out.written(WriteJsonLines(out, session.beacons()));
}

Result<> PrintFrames(const DecodeSession &session)
{
    StandardOutput device;
    BlockOutput out(device);
    const FrameLog &log = session.frameLog();
    for (qsizetype i = 0; i < log.count() && out.ok(); ++i) {
        out.append(log.line(i));
        out.append("\n");
    }
    return device.written(out.flush());
}

Result<> PrintSummary(const DecodeSession &session)
{
    StandardOutput out;
    const QByteArray line = QByteArray("frames=") + QByteArray::number(session.frameLog().count()) + " beacons="
                            + QByteArray::number(session.beacons().BeaconCount()) + " stamps="
                            + QByteArray::number(session.stampCount()) + '\n';
    return out.written(out.write(line) == line.size());
}
