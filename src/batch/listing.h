#pragma once

#include "result/result.h"

class DecodeSession;

// What quendar-decode prints on standard output when it writes no export.
// Each fails with the reason standard output could not be written.
Result<> PrintBeacons(const DecodeSession &session);   // one JSON object per beacon
Result<> PrintFrames(const DecodeSession &session);    // the frame log
Result<> PrintSummary(const DecodeSession &session);   // frames=N beacons=M stamps=K
