#pragma once

#include "beacon_store.h"
#include "frame_log.h"

#include <QByteArray>

#include <array>

// Everything decoding keeps between files and loads. The window program owns
// one; each test and each batch run makes its own.
struct DecoderState
{
    DecoderState() = default;
    DecoderState(const DecoderState &) = delete;
    DecoderState &operator=(const DecoderState &) = delete;

    // Position i (1 to 512) at index i - 1: the byte at offset i of the last
    // frame long enough to reach it.
    std::array<unsigned char, 512> FrameBytes{};
    FrameLog frameLog;
    BeaconStore beacons{frameLog};
    qsizetype stampFrame = -1;   // frame that set RxTimeText; -1 before any
    qsizetype stampCount = 0;

    // The last time stamp's text, from its second byte on.
    QByteArray RxTimeText() const;
};
