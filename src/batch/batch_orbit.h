#pragma once

#include "batch_request.h"

#include "orbit/beacon_places.h"
#include "orbit/orbit_history.h"

#include <optional>

// The orbit in the batch programs: the element sets the request names, and
// the passes over the station.

// The sets of the request's element file, each bad line said on standard
// error; nothing when none is usable, which is said too.
std::optional<OrbitHistory> LoadOrbit(const BatchRequest &request);

// Says once on standard error that results come from a set more than
// TLE_MAX_AGE_DAYS from their instant.
class StaleNotice
{
public:
    void check(const OrbitHistory &orbit, double utc);

private:
    bool m_said = false;
};

// What the listing met of the orbit, said once each: a stale set, instants
// the orbit cannot be computed at.
void SayPlacesNotes(const BeaconPlaces &places, const OrbitHistory &orbit);

// --passes: the passes of the request's span, JSON Lines into a pipe or a
// file, an aligned table on a terminal. The exit status.
int RunPasses(const BatchRequest &request);
