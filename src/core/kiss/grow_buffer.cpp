/*
 * Owns one growable block of raw bytes. On Linux it is an anonymous private mapping that mremap
 * may move and madvise can release page by page; elsewhere it is a realloc block whose giveBack
 * does nothing. reserve grows the block in 2 MiB granules and throws std::bad_alloc on failure,
 * leaving the old block and capacity unchanged.
 */
#include "grow_buffer.h"

#include <algorithm>
#include <cstdlib>
#include <new>

#ifdef __linux__
#include <sys/mman.h>
#endif

namespace {
constexpr size_t Granule = size_t(2) << 20;   // one huge page

size_t roundUp(size_t bytes)
{
    return (bytes + Granule - 1) / Granule * Granule;
}
}

#ifdef __linux__

void GrowBuffer::giveBack(size_t at, size_t bytes)
{
    madvise(m_data + at, bytes, MADV_DONTNEED);
}

GrowBuffer::~GrowBuffer()
{
    if (m_data)
        munmap(m_data, m_capacity);
}

void GrowBuffer::reserve(size_t bytes)
{
    if (bytes <= m_capacity)
        return;
    // The new capacity is at least half again the old one, rounded up to a granule. For example, a
    // 4 MiB buffer asked to hold 5 MiB becomes max(5, 6) = 6 MiB.
    const size_t capacity = roundUp(std::max(bytes, m_capacity + m_capacity / 2));
    void *data = m_data ? mremap(m_data, m_capacity, capacity, MREMAP_MAYMOVE)
                        : mmap(nullptr, capacity, PROT_READ | PROT_WRITE,
                               MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
    if (data == MAP_FAILED)
        throw std::bad_alloc();
    // Huge pages where the kernel offers them; untouched pages stay unbacked.
    madvise(data, capacity, MADV_HUGEPAGE);
    m_data = static_cast<unsigned char *>(data);
    m_capacity = capacity;
}

#else

void GrowBuffer::giveBack(size_t, size_t) {}

GrowBuffer::~GrowBuffer()
{
    std::free(m_data);
}

void GrowBuffer::reserve(size_t bytes)
{
    if (bytes <= m_capacity)
        return;
    const size_t capacity = roundUp(std::max(bytes, m_capacity + m_capacity / 2));
    void *data = std::realloc(m_data, capacity);
    if (!data)
        throw std::bad_alloc();
    m_data = static_cast<unsigned char *>(data);
    m_capacity = capacity;
}

#endif
