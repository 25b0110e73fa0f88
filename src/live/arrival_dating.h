#pragma once

#include "kiss/frame_log.h"
#include "kiss/kiss_framer.h"

#include <QByteArray>

// Which frames of a live stream are dated by their arrival: every frame that
// is neither a time stamp itself nor came right after one. Other station
// software may send a stamp before each frame; a TNC sends none.
class ArrivalDating : private FrameSink
{
public:
    ArrivalDating() = default;
    ArrivalDating(const ArrivalDating &) = delete;
    ArrivalDating &operator=(const ArrivalDating &) = delete;

    // Takes the next whole frame as it came (escaped, without its FENDs);
    // true when it needs a stamp of its arrival before it.
    bool needsArrivalStamp(const char *frame, qsizetype length);
    // The stream broke off: a stamp before the break dates nothing after it.
    void restart() { m_lastWasStamp = false; }

    // A text stamp frame, FENDs included, for the UTC second of `msecsSinceEpoch`.
    const QByteArray &stampFrame(qint64 msecsSinceEpoch);

private:
    void frameEnded(qsizetype index) override;

    // The frame is read as the decoding reads it, by the same framer.
    FrameLog m_frame;
    KissFramer m_framer{m_frame, *this};
    bool m_lastWasStamp = false;
    bool m_isStamp = false;
    // Frames come by the thousand in one second: its stamp is made once.
    qint64 m_stampSecond = -1;
    QByteArray m_stampFrame;
};
