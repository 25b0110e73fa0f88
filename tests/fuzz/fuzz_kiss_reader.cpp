// libFuzzer target: any byte stream must give the same frames framed where it
// lies (a log file) as read in blocks of a size the input chooses (a pipe),
// the same frames, beacons and stamps framed whole as in parts from offsets
// the input chooses (a big log), and decode without a crash or a read outside
// a buffer.
#include "session/decode_session.h"

#include "decode_bytes.h"
#include "kiss_framing.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>

namespace {
void readEverything(const DecodeSession &state)
{
    for (qsizetype i = 0; i < state.frameLog().count(); ++i)
        state.frameLog().line(i);
    for (int slot = 0; slot <= state.beacons().BeaconCount() + 1; ++slot)
        state.beacons().record(slot);
    state.RxTimeText();
}
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes = QByteArray::fromRawData(reinterpret_cast<const char *>(data), qsizetype(size));
    const qsizetype block = size ? qsizetype(data[0] % (size + 1)) + 1 : 1;
    const FramedLines whole = FrameInPlace(bytes);
    if (!(FrameAsStream(bytes, block) == whole))
        std::abort();
    if (size >= 3) {
        QList<qsizetype> cuts{qsizetype(size * data[1] / 256), qsizetype(size * data[2] / 256)};
        std::sort(cuts.begin(), cuts.end());
        if (!(SortInParts(bytes, cuts) == SortInParts(bytes, {})))
            std::abort();
    }

    DecodeSession session;
    DecodeKissBytes(session, bytes);
    readEverything(session);
    return 0;
}
