#include "ledger_format.h"

#include "sealed_line.h"
#include "spool_format.h"

#include <optional>

namespace {
std::optional<LedgerEntry> readEntry(QByteArrayView text)
{
    const QList<QByteArrayView> fields = SplitFields(text);
    if (fields.size() != 4 || fields[0] != "L")
        return std::nullopt;
    const std::optional<qint64> sent = ReadMsecs(fields[1]);
    const std::optional<qint64> received = ReadMsecs(fields[2]);
    const QByteArrayView hex = fields[3];
    if (!sent || !received || hex.isEmpty() || hex.size() > 2 * MaxSpoolFrameLength || !IsUpperHex(hex))
        return std::nullopt;
    return LedgerEntry{*sent, *received, QByteArray::fromHex(hex.toByteArray())};
}
}

LedgerContents ReadLedger(QByteArrayView bytes)
{
    LedgerContents contents;
    ForEachLine(bytes, [&contents](QByteArrayView line) {
        const std::optional<QByteArrayView> text = CheckedLine(line);
        const std::optional<LedgerEntry> entry = text ? readEntry(*text) : std::nullopt;
        if (entry)
            contents.entries.append(*entry);
        else
            ++contents.damagedLines;
    });
    return contents;
}

QByteArray LedgerLine(const LedgerEntry &entry)
{
    return SealedLine("L " + QByteArray::number(entry.sentMsecs) + ' ' + QByteArray::number(entry.receivedMsecs) + ' '
                      + entry.frame.toHex().toUpper());
}
