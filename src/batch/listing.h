#pragma once

#include "result/result.h"

class BeaconPlaces;
class DecodeSession;
struct LimitSet;

// What quendar-decode prints on standard output when it writes no export.
// Each fails with the reason standard output could not be written.
// With limits in force, a beacon's object says the values out of range, and
// the summary adds a line "out of range: CHANNEL N, ..." for the channels
// that have limits.
// With `places`, each beacon's object says where the satellite was.
Result<> PrintBeacons(const DecodeSession &session, const LimitSet &limits,
                      const BeaconPlaces *places = nullptr);   // one JSON object per beacon
Result<> PrintFrames(const DecodeSession &session);                           // the frame log
Result<> PrintSummary(const DecodeSession &session, const LimitSet &limits);   // frames=N beacons=M stamps=K
