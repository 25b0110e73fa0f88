#include "kiss_framer.h"

#include "frame_log.h"

#include <cstring>
#include <utility>

namespace {
const unsigned char *find(const unsigned char *p, const unsigned char *end, unsigned char b)
{
    return static_cast<const unsigned char *>(std::memchr(p, b, size_t(end - p)));
}
}

// A FEND always closes the frame being collected and opens the next; two in a
// row delimit nothing, and bytes before the first FEND belong to no frame.
void KissFramer::feed(const unsigned char *p, size_t size)
{
    const unsigned char *end = p + size;
    m_blockEnd = end;
    m_nextFesc = nullptr;
    while (p < end) {
        if (!m_seenFend) {
            const unsigned char *fend = find(p, end, Fend);
            if (!fend)
                return;
            m_seenFend = true;
            p = fend + 1;
            continue;
        }
        if (m_pendingEscape) {
            // The escape's second byte starts this block.
            m_pendingEscape = false;
            if (*p == Tfend || *p == Tfesc) {
                m_log.append(*p == Tfend ? Fend : Fesc);
                ++p;
                continue;
            }
            m_log.append(Fesc);
            m_escapeBroken = true;
        }
        const unsigned char *fend = find(p, end, Fend);
        const unsigned char *segmentEnd = fend ? fend : end;
        if (m_nextFesc < p) {
            m_nextFesc = find(p, end, Fesc);
            if (!m_nextFesc)
                m_nextFesc = end;
        }
        if (m_nextFesc >= segmentEnd)
            m_log.append(p, size_t(segmentEnd - p));   // nothing to un-escape
        else
            collect(p, segmentEnd, fend != nullptr);
        if (!fend)
            return;
        endFrame();
        p = fend + 1;
    }
}

// Un-escapes in one pass; a FESC before any other byte stays as it is, and the
// byte after it is looked at afresh.
void KissFramer::collect(const unsigned char *p, const unsigned char *end, bool closed)
{
    while (p < end) {
        // Escapes are rare: look for the next one in the rest of the block
        // only once the last one found lies behind.
        if (m_nextFesc < p) {
            m_nextFesc = find(p, m_blockEnd, Fesc);
            if (!m_nextFesc)
                m_nextFesc = m_blockEnd;
        }
        const unsigned char *fesc = m_nextFesc;
        if (fesc >= end) {
            m_log.append(p, size_t(end - p));
            return;
        }
        m_log.append(p, size_t(fesc - p));
        if (fesc + 1 == end) {
            if (closed) {
                m_log.append(Fesc);
                m_escapeBroken = true;
            } else {
                m_pendingEscape = true;
            }
            return;
        }
        const unsigned char next = fesc[1];
        if (next == Tfend || next == Tfesc) {
            m_log.append(next == Tfend ? Fend : Fesc);
            p = fesc + 2;
        } else {
            m_log.append(Fesc);
            m_escapeBroken = true;
            p = fesc + 1;
        }
    }
}

void KissFramer::endFrame()
{
    const bool broken = std::exchange(m_escapeBroken, false);
    if (m_log.openLength() == 0)
        return;
    m_sink.frameEnded(m_log.commitFrame(), broken);
}

// A frame cut off by the end of the file counts with the bytes it has.
void KissFramer::finish()
{
    if (m_pendingEscape) {
        m_log.append(Fesc);
        m_escapeBroken = true;
    }
    if (m_seenFend)
        endFrame();
    m_seenFend = false;
    m_pendingEscape = false;
    m_escapeBroken = false;
}
