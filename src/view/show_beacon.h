#pragma once

class BeaconStore;
struct BeaconView;

// Writes the beacon at the navigator's position into the view.
void ShowBeacon(BeaconView &view, const BeaconStore &store);
