#pragma once

#include "beacon/beacon_format.h"
#include "beacon/beacon_source.h"
#include "beacon/beacon_store.h"
#include "beacon/time_stamp.h"
#include "kiss/frame_log.h"
#include "kiss/kiss_framer.h"

#include <optional>

// Whether a frame of a log is a beacon: one of a beacon's length, and with a
// source set a data frame from it. Live, only a data frame is one.
inline bool IsBeaconFrame(const unsigned char *frame, qsizetype length, const std::optional<BeaconSource> &source,
                          bool live)
{
    if (length != BeaconFormat::FrameLength)
        return false;
    if (!live && !source)
        return true;
    return (frame[0] & 0x0F) == 0 && (!source || source->matches(frame));
}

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
// escape in a beacon gives values that were never sent. Inline: a log is
// framed with it for millions of frames. It sorts from `start` on and keeps
// what it finds itself, so that the compiler may hold it in registers: the
// caller takes it back from sorted() when the frames are done.
class FrameSorter final : public FrameSink
{
public:
    FrameSorter(const FrameLog &frames, BeaconStore &beacons, const std::optional<BeaconSource> &source,
                const SortState &start)
        : m_frames(frames), m_beacons(beacons), m_source(source), m_state(start)
    {
    }

    const SortState &sorted() const { return m_state; }

    void frameEnded(qsizetype index, bool escapeBroken) override
    {
        frameAdded(index, m_frames.bytes(index), size_t(m_frames.length(index)), escapeBroken);
    }
    // The same, told the frame's bytes where the log keeps them.
    void frameAdded(qsizetype index, const unsigned char *frame, size_t size, bool escapeBroken)
    {
        if (escapeBroken) {
            ++m_state.brokenEscapeFrames;
            return;
        }
        const auto length = qsizetype(size);
        if (IsBeaconFrame(frame, length, m_source, false)) {
            m_beacons.add(index, m_state.stampFrame);
            return;
        }
        if (length != BeaconFormat::FrameLength && SetsReceptionTime(frame, length)) {
            m_state.stampFrame = index;
            ++m_state.stampCount;
        }
    }

private:
    const FrameLog &m_frames;
    BeaconStore &m_beacons;
    const std::optional<BeaconSource> m_source;
    SortState m_state;
};
