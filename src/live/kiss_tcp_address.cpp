/*
 * Reads a KISS TCP address given as PORT, HOST:PORT or [IPv6]:PORT, and formats one back with
 * brackets around any host that holds colons.
 */
#include "kiss_tcp_address.h"

#include <QHostAddress>

namespace {
std::optional<quint16> parsePort(const QString &text)
{
    bool ok = false;
    const uint port = text.toUInt(&ok);
    // The first character must be a digit, so text that toUInt might still take, such as a leading
    // blank, is refused; 0 and values above 65535 are refused as well.
    if (!ok || port == 0 || port > 65535 || !text.front().isDigit())
        return std::nullopt;
    return quint16(port);
}

// A bare IPv6 address would be read up to its last colon: it needs brackets.
bool isHost(const QString &host)
{
    // Blanks, slashes and unbracketed colons are refused. For example, fe80::1:8001 splits at its
    // last colon into the host fe80::1, which fails here.
    if (host.isEmpty() || host.contains(QLatin1Char(':')) || host.contains(QLatin1Char('/')))
        return false;
    return !host.contains(QLatin1Char(' '));
}
}

QString KissTcpAddress::text() const
{
    const QString shownHost = host.contains(QLatin1Char(':')) ? QLatin1Char('[') + host + QLatin1Char(']') : host;
    return shownHost + QLatin1Char(':') + QString::number(port);
}

std::optional<KissTcpAddress> ParseKissTcpAddress(const QString &text)
{
    const qsizetype colon = text.lastIndexOf(QLatin1Char(':'));
    if (colon < 0) {
        // A text without a colon is a port alone on localhost, so 8001 gives localhost:8001.
        const std::optional<quint16> port = text.isEmpty() ? std::nullopt : parsePort(text);
        return port ? std::optional(KissTcpAddress{QStringLiteral("localhost"), *port}) : std::nullopt;
    }
    // The port is whatever follows the last colon, so "host:" with nothing after it gives nothing.
    const std::optional<quint16> port = colon + 1 < text.size() ? parsePort(text.mid(colon + 1)) : std::nullopt;
    if (!port)
        return std::nullopt;
    QString host = text.left(colon);
    if (host.startsWith(QLatin1Char('[')) && host.endsWith(QLatin1Char(']'))) {
        host = host.mid(1, host.size() - 2);
        // The brackets must hold an address that parses as IPv6, so [example]:8001 is refused.
        if (QHostAddress(host).protocol() != QAbstractSocket::IPv6Protocol)
            return std::nullopt;
        return KissTcpAddress{host, *port};
    }
    if (!isHost(host))
        return std::nullopt;
    return KissTcpAddress{host, *port};
}
