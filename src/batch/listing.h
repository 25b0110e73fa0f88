#pragma once

struct DecoderState;

// What quendar-decode prints on standard output when it writes no export.
void PrintBeacons(const DecoderState &state);   // one JSON object per beacon
void PrintFrames(const DecoderState &state);    // the frame log
void PrintSummary(const DecoderState &state);   // frames=N beacons=M stamps=K
