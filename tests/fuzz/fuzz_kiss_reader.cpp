// libFuzzer target: any byte stream, cut into two blocks at a point the input
// chooses, must decode to the same frames as in one block (which is framed
// where it lies, the blocks as a stream), without a crash or a read outside a
// buffer.
#include "session/decode_session.h"
#include "session/decode_session.h"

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
    DecodeSession whole;
    whole.DecodeKissBytes(reinterpret_cast<const char *>(data), qsizetype(size));
    readEverything(whole);

    const size_t cut = size ? data[0] % (size + 1) : 0;
    DecodeSession split;
    split.feed(reinterpret_cast<const char *>(data), qsizetype(cut));
    split.feed(reinterpret_cast<const char *>(data + cut), qsizetype(size - cut));
    split.finish();

    if (split.frameLog().count() != whole.frameLog().count()
        || split.beacons().BeaconCount() != whole.beacons().BeaconCount()
        || split.RxTimeText() != whole.RxTimeText() || split.brokenEscapeFrames() != whole.brokenEscapeFrames())
        std::abort();
    for (qsizetype i = 0; i < whole.frameLog().count(); ++i)
        if (split.frameLog().line(i) != whole.frameLog().line(i))
            std::abort();
    return 0;
}
