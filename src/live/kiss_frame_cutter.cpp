/*
 * KissRule scans each block and calls piece for frame bytes that run to the block's end, and ended
 * when a FEND closes a frame. The cutter gathers pieces in m_open and hands each finished frame to
 * the handler. A frame that passes MaxFrameLength is dropped instead.
 */
#include "kiss_frame_cutter.h"

#include <utility>

void KissFrameCutter::feed(const char *data, qsizetype size)
{
    const auto *p = reinterpret_cast<const unsigned char *>(data);
    m_rule.feed(p, p + size, *this);
}

void KissFrameCutter::piece(const unsigned char *begin, const unsigned char *end, const unsigned char *)
{
    if (m_skipping)
        return;
    if (tooLong(end - begin)) {
        // Once m_skipping is set, every later piece of this frame is ignored, and so is its
        // closing ended call.
        drop();
        m_skipping = true;
        return;
    }
    m_open.append(reinterpret_cast<const char *>(begin), end - begin);
}

void KissFrameCutter::ended(const unsigned char *begin, const unsigned char *end, const unsigned char *)
{
    if (std::exchange(m_skipping, false))
        return;   // the end of a frame dropped already
    if (tooLong(end - begin)) {
        // Here the frame overflows in its last block, so there is nothing further to skip.
        drop();
        return;
    }
    const auto *tail = reinterpret_cast<const char *>(begin);
    if (m_open.isEmpty()) {
        m_handler(tail, end - begin);   // the whole frame lies in this block: no copy
        return;
    }
    m_open.append(tail, end - begin);
    m_handler(m_open.constData(), m_open.size());
    m_open.resize(0);   // keeps its room, at most one frame's
}

void KissFrameCutter::drop()
{
    ++m_dropped;
    m_open.clear();
    // squeeze gives back the memory that the oversized frame took.
    m_open.squeeze();
}

void KissFrameCutter::restart()
{
    m_rule.restart();
    m_open.clear();
    m_skipping = false;
}
