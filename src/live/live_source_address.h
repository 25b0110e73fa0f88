#pragma once

#include "kiss_serial_port.h"
#include "kiss_tcp_address.h"

#include <QString>

#include <memory>
#include <optional>
#include <variant>

class LiveSource;

// Where live reception listens, as the command line or the window's dialog
// chose it: one kind of source each.
using LiveSourceAddress = std::variant<KissTcpAddress, KissSerialPort>;

std::unique_ptr<LiveSource> MakeLiveSource(const LiveSourceAddress &address);

// The values of --kiss-tcp and --kiss-serial, none when the option is not
// given: no address when neither is, the error in words (without the
// program's name) for both at once or a value that is none.
struct LiveSourceRequest
{
    std::optional<LiveSourceAddress> address;
    QString error;
};
LiveSourceRequest ReadLiveSourceOptions(const std::optional<QString> &kissTcp, const std::optional<QString> &kissSerial);
