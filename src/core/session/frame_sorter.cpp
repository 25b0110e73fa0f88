/*
 * Sorts each frame as it is framed: a frame with a broken escape is only counted, a qualifying
 * beacon goes to the store under the stamp read last, and another frame that sets a reception time
 * becomes that stamp.
 */
#include "frame_sorter.h"

#include "beacon/beacon_format.h"
#include "beacon/beacon_store.h"
#include "beacon/time_stamp.h"
#include "kiss/frame_log.h"

bool IsBeaconFrame(const unsigned char *frame, qsizetype length, const std::optional<BeaconSource> &source,
                   bool live)
{
    if (length != BeaconFormat::FrameLength)
        return false;
    // In a log without a source, length alone decides; live, the first byte's low nibble must be
    // 0.
    if (!live && !source)
        return true;
    return (frame[0] & 0x0F) == 0 && (!source || source->matches(frame));
}

void FrameSorter::frameEnded(qsizetype index, bool escapeBroken)
{
    if (escapeBroken) {
        ++m_state.brokenEscapeFrames;
        return;
    }
    const unsigned char *frame = m_frames.bytes(index);
    const qsizetype length = m_frames.length(index);
    if (IsBeaconFrame(frame, length, m_source, false)) {
        m_beacons.add(index, m_state.stampFrame);
        return;
    }
    // A frame of a beacon's length that failed the source test is never taken for a stamp.
    if (length != BeaconFormat::FrameLength && SetsReceptionTime(frame, length)) {
        m_state.stampFrame = index;
        ++m_state.stampCount;
    }
}
