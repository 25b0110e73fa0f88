#pragma once

#include "beacon/beacon_source.h"
#include "kiss/kiss_framer.h"

#include <optional>

class BeaconStore;
class FrameLog;

// Whether a frame of a log is a beacon: one of a beacon's length, and with a
// source set a data frame from it. Live, only a data frame is one.
bool IsBeaconFrame(const unsigned char *frame, qsizetype length, const std::optional<BeaconSource> &source,
                   bool live);

// What sorting a log's frames leaves beside the frames and beacons.
struct SortState
{
    qsizetype stampFrame = -1;   // the time stamp read last; -1 before any
    qsizetype stampCount = 0;
    qsizetype brokenEscapeFrames = 0;

    bool operator==(const SortState &other) const = default;
};

// Tells the frames of a log apart as they are framed. Every frame is logged;
// a beacon goes to the store under the time stamp read last, and a time stamp
// applies to the frames after it. A damaged frame is only logged: a stray
// escape in a beacon gives values that were never sent.
class FrameSorter final : public FrameSink
{
public:
    FrameSorter(const FrameLog &frames, BeaconStore &beacons, const std::optional<BeaconSource> &source,
                SortState &state)
        : m_frames(frames), m_beacons(beacons), m_source(source), m_state(state)
    {
    }

    void frameEnded(qsizetype index, bool escapeBroken) override;

private:
    const FrameLog &m_frames;
    BeaconStore &m_beacons;
    const std::optional<BeaconSource> &m_source;
    SortState &m_state;
};
