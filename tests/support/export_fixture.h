#pragma once

#include "kiss_bytes.h"

#include <QByteArray>

// A small log for the export tests: three beacons under two time stamps.
//   slot 1, received 2017-06-21 12:00:00: 3, 4.5, 0, 25, 50, 21.25, 20, 19.75
//   slot 2, same stamp, extreme bytes:  0, 15.75, -968.503937007874, 6375, 0, 0, -15, 0.25
//   slot 3, received 21.06.2017 12:00:20: 2, 4.5, 7.8740157480315, 25, 50, 21.25, 20, 19.75
inline QByteArray ExportFixtureLog()
{
    using namespace KissBytes;
    QByteArray extremes = beacon();
    const QByteArray channelBytes = hex("00 FF 00 FF 00 3C 00 3D");
    for (int c = 0; c < 8; ++c)
        extremes[36 + c] = channelBytes[c];
    const QByteArray modeTwo = withByte(withByte(beacon(), 36, 2), 38, 0x7C);
    return stamp("2017-06-21 12:00:00") + framed(beacon()) + framed(extremes)
           + stamp("21.06.2017 12:00:20") + framed(modeTwo);
}
