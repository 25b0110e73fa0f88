#pragma once

#include <QString>

#include <cstdint>

// Where the fields of a beacon lie in its un-escaped KISS frame (offset 0 is
// the KISS command byte), and how their bytes become values; the channels
// are in the channel table.
namespace BeaconFormat {
constexpr qsizetype FrameLength = 47;
constexpr int DestinationOffset = 1;   // six call-sign bytes, then the SSID
constexpr int SourceOffset = 8;
constexpr int CallSignLength = 6;
constexpr int ObcClockOffset = 30;     // four bytes, most significant first
constexpr int AddressLength = 2 * CallSignLength + 4;   // characters of the address text
}

// The character an address byte stands for, U+0000 to U+0080.
char16_t CallSignChar(unsigned char b);

// Calls put(char16_t) with each character of the address text in turn:
// both call signs, blanks that fill them up included, around " -> ".
template <typename Put>
void ForEachAddressChar(const unsigned char *frame, Put &&put)
{
    for (int i = 0; i < BeaconFormat::CallSignLength; ++i)
        put(CallSignChar(frame[BeaconFormat::DestinationOffset + i]));
    for (const char c : {' ', '-', '>', ' '})
        put(char16_t(c));
    for (int i = 0; i < BeaconFormat::CallSignLength; ++i)
        put(CallSignChar(frame[BeaconFormat::SourceOffset + i]));
}

// "CQ     -> N0CALL".
QString AddressText(const unsigned char *frame);

// Seconds of the on-board clock since 2000-01-01 00:00:00.
uint32_t ObcSeconds(const unsigned char *frame);
