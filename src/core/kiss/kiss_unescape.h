#pragma once

#include <QByteArray>
#include <QByteArrayView>

// The one KISS un-escaper, for logs framed in place, streams and live frames
// alike: FESC TFEND is a FEND, FESC TFESC a FESC, and any other FESC stays as
// it is, the byte after it looked at afresh.
struct Unescaped
{
    unsigned char *end;   // of the frame un-escaped
    bool broken;          // a FESC before any byte but TFEND or TFESC, or last: the frame was damaged
};
Unescaped KissUnescapeInPlace(unsigned char *begin, unsigned char *end);
// The same for a frame whose first FESC the caller has found already.
Unescaped KissUnescapeFrom(unsigned char *firstFesc, unsigned char *end);

// The same into `out`, which is overwritten; its room is kept for the next
// frame. False for a damaged frame.
[[nodiscard]] bool KissUnescape(QByteArrayView escaped, QByteArray &out);
