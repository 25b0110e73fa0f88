#pragma once

#include "beacon/beacon_source.h"

#include <QString>

#include <optional>

struct KissTcpAddress;

// quendar-decode --kiss-tcp: prints the JSON line of each beacon received
// from a KISS TNC over TCP as soon as its frame is in, recording the stream
// in `recordDirectory` unless it is empty, until SIGINT or SIGTERM. Returns
// the exit status: 0; 1 when the recording cannot be written at start; 3
// when standard output cannot be written.
int RunLiveListing(const KissTcpAddress &address, const QString &recordDirectory,
                   const std::optional<BeaconSource> &source);
