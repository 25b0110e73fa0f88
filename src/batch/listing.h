#pragma once

#include <QString>

class DecodeSession;

// What quendar-decode prints on standard output when it writes no export.
// Each returns why standard output could not be written, empty when it could.
[[nodiscard]] QString PrintBeacons(const DecodeSession &session);   // one JSON object per beacon
[[nodiscard]] QString PrintFrames(const DecodeSession &session);    // the frame log
[[nodiscard]] QString PrintSummary(const DecodeSession &session);   // frames=N beacons=M stamps=K
