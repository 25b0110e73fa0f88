#pragma once

class FrameLog;
class FrameSink;

// Frames a whole log that lies in room the frame log keeps, in place: each
// frame is un-escaped where it lies and added to the log as it is. Reads as
// KissFramer does, fed the same bytes at once and finished.
void FrameKissRegion(unsigned char *begin, unsigned char *end, FrameLog &log, FrameSink &sink);
