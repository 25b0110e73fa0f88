/*
 * Reads and writes the ledger's "L" lines. ReadLedger hands the text of each CRC-checked line to
 * readEntry and keeps the entries it accepts, and ForEachCrcCheckedText supplies the count of
 * damaged lines. LedgerLine builds the same four fields and wraps them in a CRC-checked line.
 */
#include "ledger_format.h"

#include "spool_format.h"

#include "journal/crc_checked_line.h"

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
    // Only upper-case hex is taken, as LedgerLine writes it, at most two digits per byte of the
    // longest spool frame; an empty frame is refused.
    if (!sent || !received || hex.isEmpty() || hex.size() > 2 * MaxSpoolFrameLength || !IsUpperHex(hex))
        return std::nullopt;
    return LedgerEntry{*sent, *received, QByteArray::fromHex(hex.toByteArray())};
}
}

LedgerContents ReadLedger(QByteArrayView bytes)
{
    LedgerContents contents;
    contents.damagedLines = ForEachCrcCheckedText(bytes, [&contents](QByteArrayView text) {
        const std::optional<LedgerEntry> entry = readEntry(text);
        if (entry)
            contents.entries.append(*entry);
        // The result tells ForEachCrcCheckedText whether this text was taken as an entry.
        return entry.has_value();
    });
    return contents;
}

QByteArray LedgerLine(const LedgerEntry &entry)
{
    return CrcCheckedLine("L " + QByteArray::number(entry.sentMsecs) + ' ' + QByteArray::number(entry.receivedMsecs) + ' '
                      + entry.frame.toHex().toUpper());
}
