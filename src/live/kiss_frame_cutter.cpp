#include "kiss_frame_cutter.h"

#include "kiss/kiss_framer.h"

#include <cstring>

// A FEND always ends the frame in hand and opens the next; two in a row
// delimit nothing.
void KissFrameCutter::feed(const char *p, qsizetype size)
{
    const char *end = p + size;
    while (p < end) {
        const char *fend = static_cast<const char *>(std::memchr(p, char(Fend), size_t(end - p)));
        if (!m_inFrame || m_skipping) {
            if (!fend)
                return;
            m_inFrame = true;
            m_skipping = false;
            p = fend + 1;
            continue;
        }
        const qsizetype segment = (fend ? fend : end) - p;
        if (m_open.size() + segment > MaxFrameLength) {
            ++m_dropped;
            m_open.clear();
            m_open.squeeze();
            m_skipping = true;
            continue;   // the FEND found, if any, ends the dropped frame
        }
        if (!fend) {
            m_open.append(p, segment);
            return;
        }
        frameEnded(p, segment);
        p = fend + 1;
    }
}

void KissFrameCutter::frameEnded(const char *tail, qsizetype tailLength)
{
    if (m_open.isEmpty()) {
        // The whole frame lies in this block: no copy.
        if (tailLength > 0)
            m_handler(tail, tailLength);
        return;
    }
    m_open.append(tail, tailLength);
    m_handler(m_open.constData(), m_open.size());
    m_open.resize(0);   // keeps its room, at most one frame's
}

void KissFrameCutter::restart()
{
    m_open.clear();
    m_inFrame = false;
    m_skipping = false;
}
