#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QList>

// The spool file's lines. A frame to submit is an entry line; its end, sent
// or set aside, is a line of its own appended later, so the file is only
// ever appended to. Each line carries a checksum of itself: a line that a
// crash cut off, or that the disk damaged, reads as no line at all.
//
//   E <id> <msecs> <HEX>*<crc32>     a frame received at msecs (UTC)
//   S <id>*<crc32>                   the server took it
//   X <id>*<crc32>                   the server refused it: set aside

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

QByteArray SpoolEntryLine(const SpoolEntry &entry);
QByteArray SpoolSentLine(quint64 id);
QByteArray SpoolSetAsideLine(quint64 id);
