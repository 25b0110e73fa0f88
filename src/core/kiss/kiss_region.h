#pragma once

#include "frame_log.h"
#include "kiss_rule.h"
#include "kiss_unescape.h"

#include <cstddef>

// Frames a log that lies in room the frame log keeps, in place: each frame is
// un-escaped where it lies and added to the log as it is, and the sink's
// frameEnded(index, escapeBroken) is told, as KissFramer tells a FrameSink.
// Reads as KissFramer does, fed the same bytes at once and finished. A
// template, so that the sink's work is compiled into the loop: a log holds
// millions of frames.
template <typename Sink>
void FrameKissRegion(unsigned char *begin, unsigned char *end, FrameLog &log, Sink &sink);

namespace KissRegion {
// What the rule cuts, each frame whole where it lies.
template <typename Sink>
struct InPlace
{
    FrameLog &log;
    Sink &sink;

    void ended(unsigned char *begin, unsigned char *end, unsigned char *firstFesc)
    {
        const Unescaped frame = firstFesc ? KissUnescapeFrom(firstFesc, end) : Unescaped{end, false};
        const size_t length = size_t(frame.end - begin);
        const qsizetype index = log.addInPlace(begin, length);
        // A sink that takes the frame's bytes along is spared reading them
        // back out of the log.
        if constexpr (requires { sink.frameAdded(index, begin, length, frame.broken); })
            sink.frameAdded(index, begin, length, frame.broken);
        else
            sink.frameEnded(index, frame.broken);
    }
};
}

template <typename Sink>
void FrameKissRegion(unsigned char *begin, unsigned char *end, FrameLog &log, Sink &sink)
{
    KissRegion::InPlace<Sink> frames{log, sink};
    KissRule().feedLast(begin, end, frames);
}
