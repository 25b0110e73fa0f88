#pragma once

#include "frame_log.h"
#include "kiss_framer.h"
#include "kiss_unescape.h"

#include <bit>
#include <cstddef>
#include <cstdint>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

// Frames a log that lies in room the frame log keeps, in place: each frame is
// un-escaped where it lies and added to the log as it is, and the sink's
// frameEnded(index, escapeBroken) is told, as KissFramer tells a FrameSink.
// Reads as KissFramer does, fed the same bytes at once and finished. A
// template, so that the sink's work is compiled into the loop: a log holds
// millions of frames.
template <typename Sink>
void FrameKissRegion(unsigned char *begin, unsigned char *end, FrameLog &log, Sink &sink);

namespace KissRegion {
constexpr size_t Block = 64;

// Where a block's FENDs and FESCs are, bit i for byte i: the only bytes that
// framing looks at, so the rest of the log is passed over 64 bytes at a time.
struct Specials
{
    uint64_t fends;
    uint64_t fescs;
};
inline Specials FindSpecials(const unsigned char *block)
{
#if defined(__SSE2__)
    const __m128i fend = _mm_set1_epi8(char(Fend));
    const __m128i fesc = _mm_set1_epi8(char(Fesc));
    Specials found{0, 0};
    for (int i = 0; i < 4; ++i) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i *>(block + 16 * i));
        found.fends |= uint64_t(unsigned(_mm_movemask_epi8(_mm_cmpeq_epi8(v, fend)))) << (16 * i);
        found.fescs |= uint64_t(unsigned(_mm_movemask_epi8(_mm_cmpeq_epi8(v, fesc)))) << (16 * i);
    }
    return found;
#else
    Specials found{0, 0};
    for (size_t i = 0; i < Block; ++i) {
        found.fends |= uint64_t(block[i] == Fend) << i;
        found.fescs |= uint64_t(block[i] == Fesc) << i;
    }
    return found;
#endif
}

// Framing state, a local object: the compiler keeps it in registers.
template <typename Sink>
class Framer
{
public:
    Framer(FrameLog &log, Sink &sink) : m_log(log), m_sink(sink) {}

    // A FEND always closes the frame being read and opens the next; two in a
    // row delimit nothing, and bytes before the first FEND belong to no frame.
    void block(unsigned char *at, Specials specials)
    {
        uint64_t fescs = specials.fescs;
        for (uint64_t fends = specials.fends; fends; fends &= fends - 1) {
            const uint64_t fend = fends & (~fends + 1);
            if (const uint64_t inFrame = fescs & (fend - 1); inFrame && !m_firstFesc)
                m_firstFesc = at + std::countr_zero(inFrame);
            fescs &= ~(fend | (fend - 1));
            unsigned char *frameEnd = at + std::countr_zero(fend);
            endFrame(frameEnd);
            m_start = frameEnd + 1;
            m_firstFesc = nullptr;
        }
        if (fescs && !m_firstFesc)
            m_firstFesc = at + std::countr_zero(fescs);
    }

    void endFrame(unsigned char *end)
    {
        if (!m_start || end == m_start)
            return;
        Unescaped frame{end, false};
        if (m_firstFesc)
            frame = KissUnescapeFrom(m_firstFesc, end);
        const size_t length = size_t(frame.end - m_start);
        const qsizetype index = m_log.addInPlace(m_start, length);
        // A sink that takes the frame's bytes along is spared reading them
        // back out of the log.
        if constexpr (requires { m_sink.frameAdded(index, m_start, length, frame.broken); })
            m_sink.frameAdded(index, m_start, length, frame.broken);
        else
            m_sink.frameEnded(index, frame.broken);
    }

private:
    FrameLog &m_log;
    Sink &m_sink;
    unsigned char *m_start = nullptr;       // of the frame being read; null before the first FEND
    unsigned char *m_firstFesc = nullptr;   // in it, or before the first FEND: then unused
};
}

template <typename Sink>
void FrameKissRegion(unsigned char *begin, unsigned char *end, FrameLog &log, Sink &sink)
{
    using namespace KissRegion;
    Framer<Sink> framer(log, sink);
    unsigned char *p = begin;
    for (; size_t(end - p) >= Block; p += Block)
        framer.block(p, FindSpecials(p));
    // The last bytes short of a block, as a block of their own.
    Specials tail{0, 0};
    for (size_t i = 0; p + i < end; ++i) {
        tail.fends |= uint64_t(p[i] == Fend) << i;
        tail.fescs |= uint64_t(p[i] == Fesc) << i;
    }
    framer.block(p, tail);
    framer.endFrame(end);   // a frame cut off by the end counts with the bytes it has
}
