#pragma once

#include <QString>

#include <optional>

// The sender a station counts beacons from: an AX.25 call sign, with or
// without an SSID. Without one, every SSID of the call matches.
class BeaconSource
{
public:
    // "N0CALL" or "N0CALL-3" (SSID 0 to 15), letter case ignored; nothing for
    // a text that is no call sign.
    static std::optional<BeaconSource> parse(const QString &text);

    // Whether the source address of a beacon frame (command byte first, at
    // least BeaconFormat::FrameLength bytes) is this one.
    bool matches(const unsigned char *frame) const;

    QString text() const;

    // The sender of a frame (command byte first, at least
    // BeaconFormat::FrameLength bytes) as it is written: "N0CALL", "N0CALL-3".
    static QString senderText(const unsigned char *frame);

private:
    char m_call[6] = {};   // padded with blanks, as on the air
    int m_ssid = -1;       // -1: any
};
