// libFuzzer target: whatever a server answers, the reason said for a
// refused frame is one printable line of bounded length, and a Retry-After
// header is a wait between none and a day, or nothing.
#include "server_answer.h"
#include "server_reason.h"

#include <algorithm>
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
    const QDateTime now = QDateTime::fromMSecsSinceEpoch(1498046400000, Qt::UTC);
    if (const std::optional<qint64> wait = RetryAfterMs(bytes, now)) {
        // A date may lie years ahead; seconds stop at a day.
        const QByteArray header = bytes.trimmed();
        const bool seconds = std::all_of(header.begin(), header.end(), [](char c) { return c >= '0' && c <= '9'; });
        if (*wait < 0 || (seconds && *wait > 24 * 60 * 60 * 1000))
            std::abort();
    }
    return 0;
}
