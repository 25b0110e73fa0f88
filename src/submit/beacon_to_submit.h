#pragma once

#include "submit_spool.h"

#include <optional>

class BeaconStore;

// What is submitted of the beacon in `slot`: its frame without the KISS
// command byte and its reception time as an instant. Nothing for a beacon
// with no reception time, or one that names no date and time after 1970.
std::optional<SubmitSpool::Frame> BeaconToSubmit(const BeaconStore &store, int slot);
