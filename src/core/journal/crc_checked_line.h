#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QList>

#include <optional>

// The lines of a journal that hold the only copy of something (the spools,
// the ledger) each carry a CRC-32 of their text: "<text>*<crc32>\n". A line
// that a crash cut off, or that the disk damaged, reads as no line at all.

QByteArray CrcCheckedLine(QByteArrayView text);
// The text of a whole line (without its line end) whose checksum holds.
std::optional<QByteArrayView> CrcCheckedText(QByteArrayView line);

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

// Calls `text` with the text of each CRC-checked line of `bytes`, in order;
// `text` says whether it was a line of its file's own (true) or not. Gives
// how many lines were damaged, cut off or not the file's own: let go.
template <typename Function>
qsizetype ForEachCrcCheckedText(QByteArrayView bytes, Function text)
{
    qsizetype damaged = 0;
    ForEachLine(bytes, [&](QByteArrayView line) {
        const std::optional<QByteArrayView> checked = CrcCheckedText(line);
        if (!checked || !text(*checked))
            ++damaged;
    });
    return damaged;
}

// The fields between single blanks.
QList<QByteArrayView> SplitFields(QByteArrayView text);
// A decimal number without sign, leading zero or anything after it.
std::optional<quint64> ReadUnsigned(QByteArrayView text);
// Milliseconds since 1970: a number of ReadUnsigned that fits a qint64.
std::optional<qint64> ReadMsecs(QByteArrayView text);
// Upper-case hex of whole bytes.
bool IsUpperHex(QByteArrayView text);
