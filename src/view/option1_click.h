#pragma once

class BeaconStore;
struct BeaconView;

// Selects channel `Index`: its value box is highlighted, Frame1 names it, the
// beacon is shown again and the chart drawn for it. It does not mark the
// channel's own option button.
void Option1_Click(BeaconView &view, const BeaconStore &store, int Index);
