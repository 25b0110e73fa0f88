#pragma once

#include <QString>

#include <optional>

// Where a KISS-over-TCP server listens: a host name, an IPv4 address or an
// IPv6 address, and a port.
struct KissTcpAddress
{
    QString host;
    quint16 port = 0;

    // "localhost:8001", "[::1]:8001".
    QString text() const;
};

// Reads "HOST:PORT", "[IPv6]:PORT" or "PORT" alone (localhost); nothing for a
// text that is none of these.
std::optional<KissTcpAddress> ParseKissTcpAddress(const QString &text);
