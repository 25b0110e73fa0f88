// libFuzzer target: any spool file, however a crash or the disk left it,
// reads without a crash; what it reads as waiting is in order and reads back
// the same once written again.
#include "spool_format.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const SpoolContents contents = ReadSpool(QByteArrayView(reinterpret_cast<const char *>(data), qsizetype(size)));
    QByteArray again;
    quint64 last = 0;
    for (const SpoolEntry &entry : contents.waiting) {
        if (entry.id <= last || entry.id >= contents.nextId || entry.msecs < 0 || entry.frame.isEmpty())
            std::abort();
        last = entry.id;
        again += SpoolEntryLine(entry);
    }
    const SpoolContents reread = ReadSpool(again);
    if (reread.damagedLines != 0 || reread.waiting.size() != contents.waiting.size())
        std::abort();
    for (qsizetype i = 0; i < reread.waiting.size(); ++i) {
        const SpoolEntry &a = reread.waiting[i];
        const SpoolEntry &b = contents.waiting[i];
        if (a.id != b.id || a.msecs != b.msecs || a.frame != b.frame)
            std::abort();
    }
    return 0;
}
