#pragma once

#include "beacon_archive.h"

// Copies to `target` what it lacks of the beacons of `archive`, a batch a
// transaction, under the one-beacon-once rule: the beacons added since the
// last copy, and those kept before it that changed since (heard earlier, or
// by more stations), which the target merges into its own. How far it got is
// kept in `archive` after each batch, so a copy cut off goes on from there,
// and a batch sent twice adds nothing. `copied`, where given, counts as the
// copy goes: what was copied before a failure is counted there too.
Result<BeaconArchive::Counts> SyncArchive(BeaconArchive &archive, BeaconArchive &target, int batchSize = 5000,
                                          BeaconArchive::Counts *copied = nullptr);
