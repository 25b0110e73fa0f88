#pragma once

class BeaconStore;
class QIODevice;

// The CSV export: a header naming the eight channels, then one line for each
// slot 1 to BeaconCount with the slot's eight values in the file's form of
// the locale's numbers (FileTextForm); every field is closed by ";". False when
// the device took fewer bytes than written.
bool WriteCsv(QIODevice &out, const BeaconStore &store);
