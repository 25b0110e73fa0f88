#pragma once

#include "submit_spool.h"

#include <optional>

class BeaconStore;

// What is submitted of the beacon in `slot`: its frame without the KISS
// command byte and its reception time as an instant, or why nothing is.
struct BeaconSubmission
{
    enum class Skipped {
        No,
        NoReceptionTime,   // none, or one that names no date and time after 1970
        HeardByOthers,     // read from the database's own export: not this station's to submit
    };
    std::optional<SubmitSpool::Frame> frame;
    Skipped skipped = Skipped::No;
};
BeaconSubmission BeaconToSubmit(const BeaconStore &store, int slot);
