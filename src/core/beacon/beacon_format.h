#pragma once

#include <QString>

#include <cstdint>

// Where the fields of a beacon lie in its un-escaped KISS frame (offset 0 is
// the KISS command byte), and how their bytes become values.
namespace BeaconFormat {
constexpr qsizetype FrameLength = 47;
constexpr int DestinationOffset = 1;   // six call-sign bytes, then the SSID
constexpr int SourceOffset = 8;
constexpr int CallSignLength = 6;
constexpr int ObcClockOffset = 30;     // four bytes, most significant first
constexpr int FirstChannelOffset = 36; // channel n at offset 36 + n
}

constexpr int ChannelCount = 8;

// Offset of the byte channel `index` is made from.
constexpr int ChannelOffset(int index)
{
    return BeaconFormat::FirstChannelOffset + index;
}

// Engineering value of channel `index` for its source byte b.
double ChannelValue(int index, unsigned char b);

// "CQ     -> N0CALL": both call signs, blanks that fill them up included.
QString AddressText(const unsigned char *frame);

// Seconds of the on-board clock since 2000-01-01 00:00:00.
uint32_t ObcSeconds(const unsigned char *frame);
