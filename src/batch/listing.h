#pragma once

class DecodeSession;

// What quendar-decode prints on standard output when it writes no export.
void PrintBeacons(const DecodeSession &session);   // one JSON object per beacon
void PrintFrames(const DecodeSession &session);    // the frame log
void PrintSummary(const DecodeSession &session);   // frames=N beacons=M stamps=K
