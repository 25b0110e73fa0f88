/*
 * Feeds each block to the shared KissRule. Its Collect callbacks append frame bytes to the log's
 * open frame, then un-escape, trim and commit that frame and tell the sink.
 */
#include "kiss_framer.h"

#include "frame_log.h"
#include "kiss_unescape.h"

void KissFramer::feed(const unsigned char *p, size_t size)
{
    Collect frames{m_log, m_sink};
    m_rule.feed(p, p + size, frames);
}

// A frame cut off by the end of the file counts with the bytes it has.
void KissFramer::finish()
{
    Collect frames{m_log, m_sink};
    m_rule.finish(frames);
}

void KissFramer::Collect::piece(const unsigned char *begin, const unsigned char *end, const unsigned char *)
{
    log.append(begin, size_t(end - begin));
}

void KissFramer::Collect::ended(const unsigned char *begin, const unsigned char *end, const unsigned char *)
{
    // finish() reports a held frame with null begin and end, so nothing is appended in that case.
    if (begin != end)
        log.append(begin, size_t(end - begin));
    unsigned char *frame = log.openBytes();
    const Unescaped unescaped = KissUnescapeInPlace(frame, frame + log.openLength());
    // Un-escaping only ever shrinks a frame, so the open frame is cut to the new end before it is
    // committed.
    log.shortenOpen(size_t(unescaped.end - frame));
    sink.frameEnded(log.commitFrame(), unescaped.broken);
}
