#pragma once

#include <cstddef>

// Raw memory that grows in place where it can. A year of logs means hundreds
// of megabytes of frames: growing by copying would hold the old and the new
// block at once, and small pages would cost a fault every 4 KB.
class GrowBuffer
{
public:
    GrowBuffer() = default;
    GrowBuffer(const GrowBuffer &) = delete;
    GrowBuffer &operator=(const GrowBuffer &) = delete;
    ~GrowBuffer();

    unsigned char *data() const { return m_data; }
    size_t capacity() const { return m_capacity; }

    // Makes room for at least `bytes` bytes, keeping the content.
    void reserve(size_t bytes);
    // Hands the first `bytes` bytes to `copyOut` a piece at a time, in order, and
    // gives back each whole piece's memory once taken: what they are copied
    // into and this buffer never hold them all twice.
    template <typename CopyOut>
    void drain(size_t bytes, CopyOut copyOut)
    {
        for (size_t done = 0; done < bytes; done += Piece) {
            const size_t piece = bytes - done < Piece ? bytes - done : Piece;
            copyOut(m_data + done, piece);
            if (piece == Piece)
                giveBack(done, Piece);
        }
    }

private:
    static constexpr size_t Piece = size_t(2) << 20;   // one huge page
    // The memory of whole pages goes back to the system; they read as zeros.
    void giveBack(size_t at, size_t bytes);

    unsigned char *m_data = nullptr;
    size_t m_capacity = 0;
};
