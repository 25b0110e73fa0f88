#pragma once

#include <QByteArray>

class BeaconStore;
class QIODevice;

// The JSON Lines listing: one object per beacon, slots 1 to BeaconCount, each
// ended by "\n". The address and the reception time are strings (quotes,
// backslashes and control characters escaped, UTF-8), the values the
// shortest numbers that read back to the same double. A beacon of a database
// export ends with "observers", the stations that heard it. False when the
// device took fewer bytes than written.
bool WriteJsonLines(QIODevice &out, const BeaconStore &store);

// Appends the object of one beacon, slot 1 to BeaconCount, without the line end.
void AppendBeaconJson(QByteArray &out, const BeaconStore &store, int slot);
