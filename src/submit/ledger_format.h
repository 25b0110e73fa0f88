#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QList>

// The lines of the ledger of what this station has submitted: one
// CRC-checked line (journal/crc_checked_line.h) for each frame a server took.
//
//   L <sent msecs> <received msecs> <HEX>

struct LedgerEntry
{
    qint64 sentMsecs = 0;       // when the server took it, milliseconds since 1970 UTC
    qint64 receivedMsecs = 0;   // its reception time
    QByteArray frame;           // as heard, without the KISS command byte
};

struct LedgerContents
{
    QList<LedgerEntry> entries;   // in the order they were written
    qsizetype damagedLines = 0;   // cut off or damaged, ignored
};

LedgerContents ReadLedger(QByteArrayView bytes);
QByteArray LedgerLine(const LedgerEntry &entry);
