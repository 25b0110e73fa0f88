#pragma once

#include <QString>

#include <optional>

// A KISS TNC on a serial line: the device and its speed, 8 data bits, no
// parity, one stop bit.
struct KissSerialPort
{
    static constexpr qint32 DefaultBaudRate = 9600;

    QString device;   // a path: "/dev/ttyUSB0", "/tmp/kisstnc"
    qint32 baudRate = DefaultBaudRate;

    // "/dev/ttyUSB0 at 9600 baud".
    QString text() const;
};

// Reads "DEVICE" or "DEVICE:BAUD". A name without a folder is one in /dev
// ("ttyUSB0"); a relative path is taken from the working folder. Only digits
// after the last colon are a speed, so that names with colons
// (/dev/serial/by-path/pci-0000:00:14.0-usb-0:2:1.0-port0) pass whole; the
// speed must be one the system offers. Nothing for an empty device or a bad
// speed.
std::optional<KissSerialPort> ParseKissSerialPort(const QString &text);

// The speeds a hardware TNC is usually set to, slowest first.
const QList<qint32> &CommonBaudRates();
