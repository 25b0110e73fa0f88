// libFuzzer target: any ledger file, however a crash or the disk left it,
// reads without a crash, and what it reads reads back the same once written
// again; any line of the set-aside list either gives a frame that writes
// back to the same time and bytes, or none.
#include "ledger_format.h"
#include "set_aside_format.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArrayView bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    const LedgerContents contents = ReadLedger(bytes);
    QByteArray again;
    for (const LedgerEntry &entry : contents.entries) {
        if (entry.sentMsecs < 0 || entry.receivedMsecs < 0 || entry.frame.isEmpty())
            std::abort();
        again += LedgerLine(entry);
    }
    const LedgerContents reread = ReadLedger(again);
    if (reread.damagedLines != 0 || reread.entries.size() != contents.entries.size())
        std::abort();
    for (qsizetype i = 0; i < reread.entries.size(); ++i) {
        const LedgerEntry &a = reread.entries[i];
        const LedgerEntry &b = contents.entries[i];
        if (a.sentMsecs != b.sentMsecs || a.receivedMsecs != b.receivedMsecs || a.frame != b.frame)
            std::abort();
    }

    const qsizetype lineEnd = bytes.indexOf('\n');
    const QByteArrayView line = lineEnd < 0 ? bytes : bytes.first(lineEnd);
    if (const std::optional<SetAsideFrame> frame = ReadSetAsideLine(line)) {
        const QByteArray written = SetAsideLine(*frame, QStringLiteral("reason"));
        const std::optional<SetAsideFrame> back = ReadSetAsideLine(QByteArrayView(written).chopped(1));
        if (!back || back->receivedMsecs != frame->receivedMsecs || back->frame != frame->frame)
            std::abort();
    }
    return 0;
}
