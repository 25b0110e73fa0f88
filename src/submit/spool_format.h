#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QList>

// The spool file's lines, each a CRC-checked line (journal/crc_checked_line.h).
// A frame to submit is an entry line; its end, sent or set aside, is a line
// of its own appended later, so the file is only ever appended to.
//
//   E <id> <msecs> <HEX>     a frame received at msecs (UTC)
//   S <id>                   the server took it
//   X <id>                   the server refused it: set aside

struct SpoolEntry
{
    quint64 id = 0;         // from 1, growing in the order frames came
    qint64 msecs = 0;       // reception time, milliseconds since 1970 UTC
    QByteArray frame;       // as heard, without the KISS command byte
};

// What a spool file holds once read.
struct SpoolContents
{
    QList<SpoolEntry> waiting;   // neither sent nor set aside, oldest first
    quint64 nextId = 1;          // above every id seen
    qsizetype doneCount = 0;     // entries sent or set aside
    qsizetype damagedLines = 0;  // lines cut off or damaged, ignored
};

// Frames longer than this are no frames a station hears.
constexpr qsizetype MaxSpoolFrameLength = 64 * 1024;

SpoolContents ReadSpool(QByteArrayView bytes);

// A frame heard at a time, as the spool and the ledger tell frames apart.
QByteArray FrameKey(QByteArrayView frame, qint64 receivedMsecs);

QByteArray SpoolEntryLine(const SpoolEntry &entry);
QByteArray SpoolSentLine(quint64 id);
QByteArray SpoolSetAsideLine(quint64 id);
