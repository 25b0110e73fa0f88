#pragma once

#include <cstddef>

class FrameLog;
class FrameSink;

// Frames a log that lies in room the frame log keeps, in place: each frame is
// un-escaped where it lies and added to the log as it is. Reads as KissFramer
// does, fed the same bytes at once and finished.
class KissRegionFramer
{
public:
    KissRegionFramer(unsigned char *begin, FrameLog &log, FrameSink &sink);

    // Frames what lies before `end`, while the rest of the log may still be
    // arriving after it: bytes short of a whole block wait for the next call.
    void frameTo(unsigned char *end);
    // The log ends at `end`: frames the rest, and a frame cut off by the end
    // counts with the bytes it has.
    void finish(unsigned char *end);

private:

    FrameLog &m_log;
    FrameSink &m_sink;
    unsigned char *m_next;                  // first byte not yet looked at
    unsigned char *m_start = nullptr;       // of the frame being read; null before the first FEND
    unsigned char *m_firstFesc = nullptr;   // in it
};

void FrameKissRegion(unsigned char *begin, unsigned char *end, FrameLog &log, FrameSink &sink);
