#include "kiss_region.h"

#include "frame_log.h"
#include "kiss_framer.h"
#include "kiss_unescape.h"

#include <bit>
#include <cstdint>
#include <cstring>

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

class RegionFramer
{
public:
    RegionFramer(FrameLog &log, FrameSink &sink) : m_log(log), m_sink(sink) {}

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

    // A frame cut off by the end of the log counts with the bytes it has.
    void finish(unsigned char *end) { endFrame(end); }

private:
    void endFrame(unsigned char *end)
    {
        if (!m_start || end == m_start)
            return;
        Unescaped frame{end, false};
        if (m_firstFesc)
            frame = KissUnescapeInPlace(m_firstFesc, end);
        m_sink.frameEnded(m_log.addInPlace(m_start, size_t(frame.end - m_start)), frame.broken);
    }

    FrameLog &m_log;
    FrameSink &m_sink;
    unsigned char *m_start = nullptr;       // of the frame being read; null before the first FEND
    unsigned char *m_firstFesc = nullptr;   // in it
};
}

void FrameKissRegion(unsigned char *p, unsigned char *end, FrameLog &log, FrameSink &sink)
{
    RegionFramer framer(log, sink);
    for (; size_t(end - p) >= Block; p += Block) {
        for (uint64_t mask = specialBytes(p); mask; mask &= mask - 1)
            framer.special(p + std::countr_zero(mask));
    }
    for (; p < end; ++p) {
        if (*p == Fend || *p == Fesc)
            framer.special(p);
    }
    framer.finish(end);
}
