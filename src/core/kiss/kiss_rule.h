#pragma once

#include <algorithm>
#include <bit>
#include <cstddef>
#include <cstdint>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

// KISS special bytes.
constexpr unsigned char Fend = 0xC0;
constexpr unsigned char Fesc = 0xDB;
constexpr unsigned char Tfend = 0xDC;
constexpr unsigned char Tfesc = 0xDD;

// Where a block's FENDs and FESCs are, bit i for byte i: the only bytes that
// framing looks at, so the rest is passed over 64 bytes at a time.
struct KissSpecials
{
    static constexpr size_t Block = 64;

    uint64_t fends = 0;
    uint64_t fescs = 0;

    // Of the `length` bytes from `block`, at most Block.
    static KissSpecials in(const unsigned char *block, size_t length)
    {
        KissSpecials found;
#if defined(__SSE2__)
        if (length == Block) {
            const __m128i fend = _mm_set1_epi8(char(Fend));
            const __m128i fesc = _mm_set1_epi8(char(Fesc));
            for (int i = 0; i < 4; ++i) {
                const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i *>(block + 16 * i));
                found.fends |= uint64_t(unsigned(_mm_movemask_epi8(_mm_cmpeq_epi8(v, fend)))) << (16 * i);
                found.fescs |= uint64_t(unsigned(_mm_movemask_epi8(_mm_cmpeq_epi8(v, fesc)))) << (16 * i);
            }
            return found;
        }
#endif
        for (size_t i = 0; i < length; ++i) {
            found.fends |= uint64_t(block[i] == Fend) << i;
            found.fescs |= uint64_t(block[i] == Fesc) << i;
        }
        return found;
    }
};

// The one KISS framing rule, for logs framed where they lie or read in
// blocks and for live streams: a FEND always closes the frame being
// collected and opens the next; two in a row delimit nothing, and bytes
// before the first FEND belong to no frame. An escape is the collector's
// business: it never ends a frame.
//
// The collector is told the bytes of each frame as they come (Byte is
// unsigned char, or const unsigned char where the bytes stay as they are):
//   piece(begin, end, firstFesc)   bytes of the frame, more to come
//   ended(begin, end, firstFesc)   its last bytes, maybe none: it is whole
// firstFesc is the first FESC in [begin, end), or null. A frame of no bytes
// is never told. A template, so that the collector's work is compiled into
// the scan: a log holds millions of frames.
class KissRule
{
public:
    // Bytes of the stream as they come.
    template <typename Byte, typename Collector>
    void feed(Byte *begin, Byte *end, Collector &frames)
    {
        cut<false>(begin, end, frames);
    }
    // The last bytes of the stream, or all of it: a frame cut off by the end
    // counts with the bytes it has.
    template <typename Byte, typename Collector>
    void feedLast(Byte *begin, Byte *end, Collector &frames)
    {
        cut<true>(begin, end, frames);
        restart();
    }
    // The stream ended after the bytes fed.
    template <typename Collector>
    void finish(Collector &frames)
    {
        if (m_inFrame && m_held)
            frames.ended(nullptr, nullptr, nullptr);
        restart();
    }
    // The stream broke off: the bytes up to the next FEND belong to no frame.
    void restart()
    {
        m_inFrame = false;
        m_held = false;
    }

private:
    template <bool Last, typename Byte, typename Collector>
    void cut(Byte *p, Byte *end, Collector &frames)
    {
        // p: the first byte not told, the open frame's once a FEND has come.
        // The state is kept in locals while the collector works.
        bool inFrame = m_inFrame;
        bool held = m_held;
        Byte *firstFesc = nullptr;   // in the frame from p on
        for (Byte *block = p;; block += KissSpecials::Block) {
            const size_t left = size_t(end - block);
            const KissSpecials specials = KissSpecials::in(block, std::min(left, KissSpecials::Block));
            uint64_t fescs = specials.fescs;
            for (uint64_t fends = specials.fends; fends; fends &= fends - 1) {
                const uint64_t before = (fends & (~fends + 1)) - 1;   // the bits below this FEND's
                if (const uint64_t inFront = fescs & before; inFront && !firstFesc)
                    firstFesc = block + std::countr_zero(inFront);
                fescs &= ~before;
                Byte *fend = block + std::countr_zero(fends);
                if (inFrame && (held || p != fend))
                    frames.ended(p, fend, firstFesc);
                inFrame = true;
                held = false;
                p = fend + 1;
                firstFesc = nullptr;
            }
            if (fescs && !firstFesc)
                firstFesc = block + std::countr_zero(fescs);
            if (left <= KissSpecials::Block)
                break;
        }
        m_inFrame = inFrame;
        m_held = held;
        if (!inFrame)
            return;
        if constexpr (Last) {
            if (held || p != end)
                frames.ended(p, end, firstFesc);
        } else if (p != end) {
            frames.piece(p, end, firstFesc);
            m_held = true;
        }
    }

    bool m_inFrame = false;   // a FEND has opened a frame
    bool m_held = false;      // the open frame has bytes from an earlier feed
};
