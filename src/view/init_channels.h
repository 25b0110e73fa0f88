#pragma once

class BeaconStore;
struct BeaconView;

// Captions and units of the channel rows; the store's count starts again at 0.
void InitChannels(BeaconView &view, BeaconStore &store);
