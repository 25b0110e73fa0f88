#include "kiss_framer.h"

#include "frame_log.h"
#include "kiss_unescape.h"

#include <cstring>

namespace {
const unsigned char *find(const unsigned char *p, const unsigned char *end, unsigned char b)
{
    return static_cast<const unsigned char *>(std::memchr(p, b, size_t(end - p)));
}
}

// A FEND always closes the frame being collected and opens the next; two in a
// row delimit nothing, and bytes before the first FEND belong to no frame. A
// frame is collected as it came, so an escape split over two blocks needs no
// care.
void KissFramer::feed(const unsigned char *p, size_t size)
{
    const unsigned char *end = p + size;
    while (p < end) {
        const unsigned char *fend = find(p, end, Fend);
        if (m_seenFend)
            m_log.append(p, size_t((fend ? fend : end) - p));
        if (!fend)
            return;
        if (m_seenFend)
            endFrame();
        m_seenFend = true;
        p = fend + 1;
    }
}

void KissFramer::endFrame()
{
    const size_t length = m_log.openLength();
    if (length == 0)
        return;
    unsigned char *frame = m_log.openBytes();
    const Unescaped unescaped = KissUnescapeInPlace(frame, frame + length);
    m_log.shortenOpen(size_t(unescaped.end - frame));
    m_sink.frameEnded(m_log.commitFrame(), unescaped.broken);
}

// A frame cut off by the end of the file counts with the bytes it has.
void KissFramer::finish()
{
    if (m_seenFend)
        endFrame();
    m_seenFend = false;
}
