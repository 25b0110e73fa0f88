#pragma once

#include "beacon/beacon_source.h"
#include "mqtt_options.h"

#include <QString>

#include <memory>
#include <optional>

class LiveSource;
struct SubmitSetup;

// quendar-decode --kiss-tcp, --kiss-serial: prints the JSON line of each
// beacon received from `liveSource` as soon as its frame is in, recording the stream
// in `recordDirectory` unless it is empty, and submitting each beacon with
// `submit` when given, publishing each line with `mqtt` when given, until
// SIGINT or SIGTERM, writing each beacon into the archive `archive` names
// unless it is empty. Returns the exit status: 0; 1 when the recording cannot
// be written at start; 6 when the archive cannot be opened; 3 when standard output cannot be written, or the
// submission or MQTT spool at start or for some beacon.
int RunLiveListing(std::unique_ptr<LiveSource> liveSource, const QString &recordDirectory,
                   const std::optional<BeaconSource> &source, const std::optional<SubmitSetup> &submit,
                   const std::optional<MqttSetup> &mqtt = std::nullopt, const QString &archive = {});
