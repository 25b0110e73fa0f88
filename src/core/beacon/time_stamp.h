#pragma once

#include <QByteArray>
#include <QtGlobal>

// A frame other than a beacon that holds "20" and two more digits (a year
// from 2000 to 2099) carries the reception time of the frames after it.
bool IsTimeStamp(const unsigned char *frame, qsizetype length);

// Other station software stamps in binary: a frame of command byte 9 and the
// milliseconds since 1970-01-01 00:00:00 UTC in 8 bytes, big-endian.
constexpr qsizetype BinaryStampLength = 9;
constexpr unsigned char BinaryStampCommand = 9;
inline bool IsBinaryStampFrame(const unsigned char *frame, qsizetype length)
{
    return length == BinaryStampLength && frame[0] == BinaryStampCommand;
}
// A binary stamp frame whose instant lies in the years 1970 to 9999.
bool IsValidBinaryStamp(const unsigned char *frame);
// The instant of a binary stamp frame, milliseconds since 1970; -1 outside
// the years 1970 to 9999.
qint64 BinaryStampMsecs(const unsigned char *frame);

// Whether a frame (not a beacon) sets the reception time of the frames after
// it: a binary stamp frame by its instant, any other by the text rule.
bool SetsReceptionTime(const unsigned char *frame, qsizetype length);

// The reception time a stamp frame carries: a binary stamp as
// "YYYY-MM-DD HH:MM:SS", a text stamp as its bytes after the command byte.
QByteArray StampText(const unsigned char *frame, qsizetype length);

// "YYYY-MM-DD HH:MM:SS" in UTC, the milliseconds dropped, for an instant in
// the years 1970 to 9999; empty outside them.
QByteArray UtcStampText(qint64 msecsSinceEpoch);
