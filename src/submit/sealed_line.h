#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QList>

#include <optional>

// The lines of the submission's own files (the spool, the ledger) each carry
// a CRC-32 of their text: "<text>*<crc32>\n". A line that a crash cut off, or
// that the disk damaged, reads as no line at all.

QByteArray SealedLine(const QByteArray &text);
// The text of a whole line (without its line end) whose checksum holds.
std::optional<QByteArrayView> CheckedLine(QByteArrayView line);
// Calls `line` for each line of `bytes`, the last one too when a crash left
// it without its line end.
template <typename Function>
void ForEachLine(QByteArrayView bytes, Function line)
{
    qsizetype start = 0;
    while (start < bytes.size()) {
        const qsizetype end = bytes.indexOf('\n', start);
        if (end < 0) {
            line(bytes.sliced(start));
            return;
        }
        line(bytes.sliced(start, end - start));
        start = end + 1;
    }
}
// The fields between single blanks.
QList<QByteArrayView> SplitFields(QByteArrayView text);
// A decimal number without sign, leading zero or anything after it.
std::optional<quint64> ReadUnsigned(QByteArrayView text);
// Milliseconds since 1970: a number of ReadUnsigned that fits a qint64.
std::optional<qint64> ReadMsecs(QByteArrayView text);
// Upper-case hex of whole bytes.
bool IsUpperHex(QByteArrayView text);
