#pragma once

#include <QtGlobal>

class FrameLog;

// KISS special bytes.
constexpr unsigned char Fend = 0xC0;
constexpr unsigned char Fesc = 0xDB;
constexpr unsigned char Tfend = 0xDC;
constexpr unsigned char Tfesc = 0xDD;

// Told of each frame the framer has finished and added to the frame log.
// A FESC before any byte but TFEND or TFESC, or last in the frame, means the
// frame was damaged on its way: its bytes are logged as read, but they are
// no beacon and no time.
class FrameSink
{
public:
    virtual void frameEnded(qsizetype index, bool escapeBroken) = 0;

protected:
    ~FrameSink() = default;
};

// Cuts a byte stream into KISS frames, un-escapes them into the frame log and
// tells the sink of each finished one. Feed it blocks of any size, then
// finish() at the end of the file.
class KissFramer
{
public:
    KissFramer(FrameLog &log, FrameSink &sink) : m_log(log), m_sink(sink) {}

    void feed(const unsigned char *data, size_t size);
    void finish();

private:
    void collect(const unsigned char *p, const unsigned char *end, bool closed);
    void endFrame();

    FrameLog &m_log;
    FrameSink &m_sink;
    bool m_seenFend = false;
    bool m_pendingEscape = false;
    bool m_escapeBroken = false;   // in the frame being collected
    const unsigned char *m_blockEnd = nullptr;
    const unsigned char *m_nextFesc = nullptr;   // next FESC in the block, or its end
};
