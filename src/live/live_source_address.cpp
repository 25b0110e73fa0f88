/*
 * Turns the --kiss-tcp and --kiss-serial values into one source address, and an address into its
 * source object. The variant's alternative decides which source is built.
 */
#include "live_source_address.h"

#include "kiss_serial_source.h"
#include "kiss_tcp_source.h"

std::unique_ptr<LiveSource> MakeLiveSource(const LiveSourceAddress &address)
{
    if (const auto *tcp = std::get_if<KissTcpAddress>(&address))
        return std::make_unique<KissTcpSource>(*tcp);
    // Anything not a TCP address is a serial port.
    return std::make_unique<KissSerialSource>(std::get<KissSerialPort>(address));
}

LiveSourceRequest ReadLiveSourceOptions(const std::optional<QString> &kissTcp,
                                        const std::optional<QString> &kissSerial)
{
    // Both options given is an error before either value is parsed.
    if (kissTcp && kissSerial)
        return {std::nullopt, QStringLiteral("--kiss-tcp and --kiss-serial exclude each other")};
    if (kissTcp) {
        if (const std::optional<KissTcpAddress> address = ParseKissTcpAddress(*kissTcp))
            return {*address, QString()};
        return {std::nullopt, *kissTcp + QLatin1String(" is no HOST:PORT")};
    }
    if (kissSerial) {
        if (const std::optional<KissSerialPort> port = ParseKissSerialPort(*kissSerial))
            return {*port, QString()};
        return {std::nullopt, *kissSerial + QLatin1String(" is no DEVICE[:BAUD] (a standard speed such as 9600)")};
    }
    // Neither option given: no address and an empty error.
    return {};
}
