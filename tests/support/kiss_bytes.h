#pragma once

#include <QByteArray>

// Test fixtures written as KISS bytes.
namespace KissBytes {

// "C0 00 DB" and the like.
inline QByteArray hex(const char *text)
{
    return QByteArray::fromHex(QByteArray(text).replace(' ', ""));
}

// A 47-byte beacon frame (command byte first), not yet escaped. Address
// "CQ     -> N0CALL", on-board clock 2017-06-21 12:00:00, channel bytes 3 (mode),
// 30, 123, 1, 2, 145, 140, 139: values 3, 4.5, 0, 25, 50, 21.25, 20, 19.75.
inline QByteArray beacon()
{
    QByteArray b = hex("00 86A240404040 E0 9C6086829898 61 03 F0");
    b += QByteArray(13, char(0x11));
    b += hex("20DD1C40 0000 03 1E 7B 01 02 91 8C 8B 000000");
    return b;
}

inline QByteArray withByte(QByteArray frame, int offset, unsigned char value)
{
    frame[offset] = char(value);
    return frame;
}

// A whole frame between its own FENDs, escaped.
inline QByteArray framed(const QByteArray &frame)
{
    QByteArray out(1, char(0xC0));
    for (const char c : frame) {
        if (c == char(0xC0))
            out += hex("DBDC");
        else if (c == char(0xDB))
            out += hex("DBDD");
        else
            out += c;
    }
    return out + char(0xC0);
}

inline QByteArray stamp(const QByteArray &text)
{
    return framed(QByteArray(1, '\0') + text);
}

// A binary time stamp: command byte 9 and 8 bytes big-endian, framed.
inline QByteArray binaryStamp(quint64 msecsSinceEpoch, unsigned char command = 9)
{
    QByteArray frame(1, char(command));
    for (int shift = 56; shift >= 0; shift -= 8)
        frame += char(msecsSinceEpoch >> shift & 0xFF);
    return framed(frame);
}

// Beacon number n, told apart from the others by a channel byte: framed as
// a TNC sends it, and as heard (without the KISS command byte, in upper-case
// hex).
inline QByteArray numberedBeacon(int n)
{
    return framed(withByte(beacon(), 37, quint8(n)));
}
inline QByteArray heardBeacon(int n)
{
    return withByte(beacon(), 37, quint8(n)).mid(1).toHex().toUpper();
}

}
