#pragma once

// Element sets of a satellite like QUENDAR (catalogue number 99999, epochs in
// December 2026) for the orbit's tests, and the checksum that closes a line.
#include "orbit/two_line_elements.h"

#include <QByteArray>

namespace ElementSets {
constexpr int Catalogue = 99999;

// 500 km, sun-synchronous; epoch 2026-12-06 12:00 UTC.
inline const QByteArray SunSynchronous = "1 99999U 26001A   26340.50000000  .00001234  00000-0  45678-4 0  9998\n"
                                         "2 99999  97.4512 123.4567 0012345  87.6543 272.4321 15.21234567 12348\n";
// 420 km at 51.6°, a station's orbit; epoch 2026-12-07 06:00 UTC.
inline const QByteArray StationLike = "1 99999U 26001A   26341.25000000  .00021234  00000-0  31234-3 0  9995\n"
                                      "2 99999  51.6412 301.2345 0005123  45.6789 314.5678 15.50123456 23454\n";
// Eccentric (0.05) and near-polar; epoch 2026-12-05 18:00 UTC.
inline const QByteArray Eccentric = "1 99999U 26001A   26339.75000000  .00000456  00000-0  12345-4 0  9993\n"
                                    "2 99999  85.1234  12.3456 0500000 200.1234 159.8765 13.80123456 34560\n";
// 190 km with a heavy drag term: it decays within days of its epoch,
// 2026-12-08 00:00 UTC.
inline const QByteArray Decaying = "1 99999U 26001A   26342.00000000  .01234567  00000-0  56789-3 0  9997\n"
                                   "2 99999  65.4321 222.2222 0012000  10.0000 350.0000 16.28765432 45670\n";

// The epoch of SunSynchronous, UTC seconds since 1970.
constexpr double SunSynchronousEpoch = 1796558400;

// A line of 68 columns with its checksum added.
inline QByteArray Checked(QByteArray line)
{
    return line + QByteArray::number(ElementLineChecksum(line));
}
}
