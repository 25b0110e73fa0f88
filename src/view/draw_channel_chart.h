#pragma once

class BeaconStore;
struct BeaconView;

// Rows from one shown row label to the next, for more than 40 rows: the row
// count / 40, an exact half going to the even neighbour.
int LabelDivisions(int rowCount);

// Draws channel `channel` of every stored beacon, in slot order, as bars when
// "B" is ticked and as a line otherwise.
void DrawChannelChart(BeaconView &view, const BeaconStore &store, int channel);
