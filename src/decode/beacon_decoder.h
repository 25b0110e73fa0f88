#pragma once

#include "decoder_state.h"

constexpr qsizetype BeaconFrameLength = 47;

// Stores the 47-byte frame `frameIndex` of the frame log in the next slot,
// received under the current time stamp.
inline void DecodeBeacon(DecoderState &state, qsizetype frameIndex)
{
    state.beacons.add(frameIndex, state.stampFrame);
}

// A frame other than a beacon that holds "20" and two more digits (a year
// from 2000 to 2099) carries the reception time of the frames after it.
bool IsTimeStamp(const unsigned char *frame, qsizetype length);
