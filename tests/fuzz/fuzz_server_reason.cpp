// libFuzzer target: whatever a server answers, the reason said for a
// refused frame is one printable line of bounded length.
#include "server_reason.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    const qsizetype half = bytes.size() / 4;
    const QString reason = ServerReason(400, bytes.left(half), bytes.mid(half));
    if (reason.size() > 2 * MaxReasonLength + 32)
        std::abort();
    for (const QChar c : reason) {
        if (c.unicode() < 0x20 || c.unicode() == 0x7F || c.isSurrogate() || c.category() == QChar::Other_Control)
            std::abort();
    }
    return 0;
}
