#pragma once

#include <QByteArray>

class BeaconLevels;
class BeaconPlaces;
class BeaconStore;
struct LimitSet;
class QIODevice;

// The JSON Lines listing: one object per beacon, slots 1 to BeaconCount, each
// ended by "\n". The address and the reception time are strings (quotes,
// backslashes and control characters escaped, UTF-8), the values the
// shortest numbers that read back to the same double. A beacon of a database
// export ends with "observers", the stations that heard it. With `limits`, a
// beacon with a value out of its range carries "limits", each such channel's
// caption and the limit it is beyond ("red_low"); other lines are as without.
// With `places`, a beacon with a reception time carries "orbit", where the
// satellite was then (after "limits", before "observers"); without, every
// line is as before. False when the device took fewer bytes than written.
bool WriteJsonLines(QIODevice &out, const BeaconStore &store, const LimitSet *limits = nullptr,
                    const BeaconPlaces *places = nullptr);

// Appends the object of one beacon, slot 1 to BeaconCount, without the line
// end; "limits" as above when `levels` is given.
void AppendBeaconJson(QByteArray &out, const BeaconStore &store, int slot, const BeaconLevels *levels = nullptr);
