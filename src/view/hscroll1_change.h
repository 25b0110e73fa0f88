#pragma once

class BeaconStore;
struct BeaconView;

// The navigator update: the store's count becomes the maximum, and the beacon
// at the position is shown with its number in Text2.
void HScroll1_Change(BeaconView &view, const BeaconStore &store);
