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

private:
    unsigned char *m_data = nullptr;
    size_t m_capacity = 0;
};
