/*
 * Decides frame by frame whether a live frame needs an arrival stamp. Each frame goes through the
 * same KISS framer the decoding uses, and the cutter remembers whether the previous frame was a
 * stamp. It also builds the stamp frame and keeps it for reuse.
 */
#include "arrival_dating.h"

#include "beacon/beacon_format.h"
#include "beacon/time_stamp.h"

bool ArrivalDating::needsArrivalStamp(const char *frame, qsizetype length)
{
    m_frame.clear();
    m_isStamp = false;
    const unsigned char fend = Fend;
    // The frame is wrapped in FENDs so the framer sees exactly one complete frame and calls
    // frameEnded for it, which sets m_isStamp.
    m_framer.feed(&fend, 1);
    m_framer.feed(reinterpret_cast<const unsigned char *>(frame), size_t(length));
    m_framer.feed(&fend, 1);
    const bool needed = !m_isStamp && !m_lastWasStamp;
    m_lastWasStamp = m_isStamp;
    return needed;
}

void ArrivalDating::frameEnded(qsizetype index)
{
    const qsizetype length = m_frame.length(index);
    // A frame of the beacon frame length is never taken as a stamp, whatever its content.
    m_isStamp = length != BeaconFormat::FrameLength && SetsReceptionTime(m_frame.bytes(index), length);
}

const QByteArray &ArrivalDating::stampFrame(qint64 msecsSinceEpoch)
{
    const qint64 second = msecsSinceEpoch / 1000;
    if (second != m_stampSecond) {
        m_stampSecond = second;
        // The text holds no FEND or FESC: nothing to escape.
        m_stampFrame = char(Fend) + QByteArray(1, '\0') + UtcStampText(msecsSinceEpoch) + char(Fend);
    }
    return m_stampFrame;
}
