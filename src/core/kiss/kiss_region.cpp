#include "kiss_region.h"

#include "frame_log.h"
#include "kiss_framer.h"
#include "kiss_unescape.h"

#include <bit>
#include <cstdint>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {
constexpr size_t Block = 64;

// Bit i set where block[i] is a FEND or a FESC: the only bytes that framing
// looks at, so the rest of the log is passed over 64 bytes at a time.
uint64_t specialBytes(const unsigned char *block)
{
#if defined(__SSE2__)
    const __m128i fend = _mm_set1_epi8(char(Fend));
    const __m128i fesc = _mm_set1_epi8(char(Fesc));
    uint64_t mask = 0;
    for (int i = 0; i < 4; ++i) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i *>(block + 16 * i));
        const int hits = _mm_movemask_epi8(_mm_or_si128(_mm_cmpeq_epi8(v, fend), _mm_cmpeq_epi8(v, fesc)));
        mask |= uint64_t(unsigned(hits)) << (16 * i);
    }
    return mask;
#else
    uint64_t mask = 0;
    for (size_t i = 0; i < Block; ++i)
        mask |= uint64_t(block[i] == Fend || block[i] == Fesc) << i;
    return mask;
#endif
}

// Framing state while a stretch of the log is framed: a local object, so that
// the compiler keeps it in registers across the calls to the sink.
class RegionFramer
{
public:
    RegionFramer(FrameLog &log, FrameSink &sink, unsigned char *start, unsigned char *firstFesc)
        : m_log(log), m_sink(sink), m_start(start), m_firstFesc(firstFesc)
    {
    }
    unsigned char *start() const { return m_start; }
    unsigned char *firstFesc() const { return m_firstFesc; }

    // A FEND always closes the frame being read and opens the next; two in a
    // row delimit nothing, and bytes before the first FEND belong to no frame.
    void special(unsigned char *at)
    {
        if (*at == Fend) {
            endFrame(at);
            m_start = at + 1;
            m_firstFesc = nullptr;
        } else if (m_start && !m_firstFesc) {
            m_firstFesc = at;
        }
    }

    void endFrame(unsigned char *end)
    {
        if (!m_start || end == m_start)
            return;
        Unescaped frame{end, false};
        if (m_firstFesc)
            frame = KissUnescapeFrom(m_firstFesc, end);
        m_sink.frameEnded(m_log.addInPlace(m_start, size_t(frame.end - m_start)), frame.broken);
    }

private:
    FrameLog &m_log;
    FrameSink &m_sink;
    unsigned char *m_start;       // of the frame being read; null before the first FEND
    unsigned char *m_firstFesc;   // in it
};
}

KissRegionFramer::KissRegionFramer(unsigned char *begin, FrameLog &log, FrameSink &sink)
    : m_log(log), m_sink(sink), m_next(begin)
{
}

void KissRegionFramer::frameTo(unsigned char *end)
{
    RegionFramer framer(m_log, m_sink, m_start, m_firstFesc);
    unsigned char *p = m_next;
    for (; size_t(end - p) >= Block; p += Block) {
        for (uint64_t mask = specialBytes(p); mask; mask &= mask - 1)
            framer.special(p + std::countr_zero(mask));
    }
    m_next = p;
    m_start = framer.start();
    m_firstFesc = framer.firstFesc();
}

void KissRegionFramer::finish(unsigned char *end)
{
    frameTo(end);
    RegionFramer framer(m_log, m_sink, m_start, m_firstFesc);
    for (; m_next < end; ++m_next) {
        if (*m_next == Fend || *m_next == Fesc)
            framer.special(m_next);
    }
    framer.endFrame(end);
    m_start = m_firstFesc = nullptr;
}

void FrameKissRegion(unsigned char *begin, unsigned char *end, FrameLog &log, FrameSink &sink)
{
    KissRegionFramer(begin, log, sink).finish(end);
}
