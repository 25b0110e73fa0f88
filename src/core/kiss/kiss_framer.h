#pragma once

#include "kiss_rule.h"

#include <QtGlobal>

class FrameLog;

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

// Cuts a byte stream into KISS frames, collects each in the frame log,
// un-escapes it there once it is whole and tells the sink. Feed it blocks of
// any size, then finish() at the end of the file: a pipe is read so.
class KissFramer
{
public:
    KissFramer(FrameLog &log, FrameSink &sink) : m_log(log), m_sink(sink) {}

    void feed(const unsigned char *data, size_t size);
    void finish();

private:
    // What the rule cuts, collected in the log as it came, so that an escape
    // split over two blocks needs no care.
    struct Collect
    {
        FrameLog &log;
        FrameSink &sink;

        void piece(const unsigned char *begin, const unsigned char *end, const unsigned char *);
        void ended(const unsigned char *begin, const unsigned char *end, const unsigned char *);
    };

    FrameLog &m_log;
    FrameSink &m_sink;
    KissRule m_rule;
};
