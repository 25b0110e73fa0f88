#pragma once

#include "live_run.h"

#include "beacon/beacon_source.h"
#include "limits/channel_limits.h"

#include <optional>

// quendar-decode --kiss-tcp, --kiss-serial: prints the JSON line of each
// beacon as soon as its frame is in, with the run `setup` asks for (the
// recording, the submission, the MQTT broker), until SIGINT or SIGTERM; only
// data frames of `source`, when given, are beacons. Returns the exit status:
// 0; ExitNotRecorded when the recording cannot be written at start;
// ExitArchive when the archive cannot be opened;
// ExitUnwritten when standard output cannot be written, or the submission or
// MQTT spool at start or for some beacon. With `limits`, a channel leaving
// its range or coming back is said on standard error and printed (and
// published) as a line of its own, {"event":"limit",...}.
int RunLiveListing(const LiveRunSetup &setup, const std::optional<BeaconSource> &source, const LimitSet &limits = {});
