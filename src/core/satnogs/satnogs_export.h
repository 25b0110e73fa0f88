#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QStringList>

#include <vector>

// A frame export of the community's telemetry database: one frame a line,
// newest first, "YYYY-MM-DD HH:MM:SS|HEX||OBSERVER" with the reception time
// in UTC and the AX.25 frame without its KISS command byte.

// One frame as the stations heard it: every copy of the same bytes heard
// within DuplicateWindowMsecs of the first counts once, at the first time.
struct HeardFrame
{
    qint64 msecsSinceEpoch;
    QByteArray ax25;          // without the KISS command byte
    QStringList observers;    // in the order they heard it, each once
};

struct SatnogsExport
{
    std::vector<HeardFrame> frames;   // oldest first
    qsizetype badRows = 0;            // lines that are no row, blank ones aside
    qsizetype firstBadLine = 0;       // line number from 1; 0 when none
};

constexpr qint64 DuplicateWindowMsecs = 15 * 60 * 1000;

// Whether a file's first bytes are an export: no KISS FEND among them (no
// UTF-8 text holds that byte) and a line that reads as a row. The name is
// never asked: our own CSV export is a .csv too.
bool LooksLikeSatnogsExport(QByteArrayView head);
// How many first bytes LooksLikeSatnogsExport wants to see.
constexpr qsizetype SatnogsHeadLength = 4096;

// Reads a whole export; rows that do not parse are counted and skipped.
SatnogsExport ReadSatnogsExport(QByteArrayView text);
