#pragma once

#include "archived_beacon.h"

#include <QtGlobal>

#include <vector>

// A beacon the archive holds already, under its row's key.
struct KnownBeacon
{
    qint64 id = 0;
    ArchivedBeacon beacon;
};

// What a batch of beacons changes in the archive.
struct BeaconMerge
{
    std::vector<ArchivedBeacon> batch;   // the batch's beacons, in the order given, kept here
    std::vector<const ArchivedBeacon *> added;   // those of them heard first in the batch, oldest first
    std::vector<KnownBeacon> changed;    // beacons kept before, heard earlier or by more stations
    qsizetype alreadyThere = 0;          // beacons of the batch that were one kept before or earlier in it
};

// One beacon once: the same frame bytes heard within DuplicateWindowMsecs of
// their first hearing are one beacon at that first time, with every station
// that heard them. A beacon without a trusted time is one with another of the
// same bytes and the same time text only. `known` holds the archive's beacons
// near the batch's times; the batch may come in any order.
BeaconMerge MergeBeacons(std::vector<KnownBeacon> known, std::vector<ArchivedBeacon> incoming);
