#pragma once

#include <QByteArray>

// A 47-byte beacon between FENDs for the live benchmarks; channel byte `n`
// varies, nothing to escape.
inline QByteArray LiveBeacon(int n)
{
    QByteArray frame = QByteArray::fromHex("C0 00 86A240404040 E0 9C6086829898 E1 03 F0");
    frame += QByteArray(13, char(0x11));
    frame += QByteArray::fromHex("20DD1C40 0000 03 1E 7B 01 02 91 8C 8B 0000 0A C0");
    frame[1 + 39] = char(n % 100);
    return frame;
}
