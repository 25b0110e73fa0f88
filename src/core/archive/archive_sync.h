#pragma once

#include "beacon_archive.h"

// Copies to `target` what it lacks of the beacons of `archive`, a batch a
// transaction, under the one-beacon-once rule. How far it got is kept in
// `archive` after each batch, so a copy cut off goes on from there, and a
// batch sent twice adds nothing. Beacons kept before the last copy and heard
// by more stations since are not sent again.
Result<BeaconArchive::Counts> SyncArchive(BeaconArchive &archive, BeaconArchive &target, int batchSize = 5000);
