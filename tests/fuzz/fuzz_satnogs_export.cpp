// libFuzzer target: any text read as a frame export of the community's
// database must give frames in time order, each copy within the window of a
// first hearing counted once, and decode into the store and JSON lines
// without a crash or a read outside a buffer.
#include "export/json_lines.h"
#include "satnogs/satnogs_export.h"
#include "session/decode_session.h"

#include <QBuffer>
#include <QHash>

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArrayView text(reinterpret_cast<const char *>(data), qsizetype(size));
    LooksLikeSatnogsExport(text);
    const SatnogsExport read = ReadSatnogsExport(text);
    if ((read.badRows == 0) != (read.firstBadLine == 0))
        std::abort();
    QHash<QByteArray, qint64> lastFirstHearing;
    for (size_t i = 0; i < read.frames.size(); ++i) {
        const HeardFrame &frame = read.frames[i];
        if (frame.ax25.isEmpty() || (i && frame.msecsSinceEpoch < read.frames[i - 1].msecsSinceEpoch))
            std::abort();
        const auto earlier = lastFirstHearing.constFind(frame.ax25);
        if (earlier != lastFirstHearing.cend() && frame.msecsSinceEpoch - *earlier <= DuplicateWindowMsecs)
            std::abort();
        lastFirstHearing.insert(frame.ax25, frame.msecsSinceEpoch);
    }

    DecodeSession session;
    session.DecodeSatnogsExport(read);
    const BeaconStore &store = session.beacons();
    QBuffer out;
    out.open(QIODevice::WriteOnly);
    WriteJsonLines(out, store);
    if (out.data().count('\n') != store.BeaconCount())
        std::abort();
    for (int slot = 1; slot <= store.BeaconCount(); ++slot) {
        if (!store.observers(slot) || store.rxTime(slot).size() != 19)
            std::abort();
        store.record(slot);
    }
    return 0;
}
